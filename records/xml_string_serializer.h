// TXMLStringSerializer: an XML text serialiser over one text buffer. Writing
// appends lines to the buffer; reading takes lines from it through a read
// offset, so the buffer is never shifted. The written text is handed over
// without a copy (TakeText), and a writer that knows its length makes room
// for it first (Reserve), so that a document of many megabytes is written
// once into memory of its final size.
#pragma once

#include "records/xml_text_serializer.h"

#include <string>
#include <string_view>

namespace ostrel {

class TXMLStringSerializer : public TXMLTextSerializer {
    OSTREL_SERIALIZABLE_CLASS(TXMLStringSerializer, TXMLTextSerializer)
public:
    // The part of the buffer not read yet (after writing: all of it). Valid
    // until the buffer changes.
    std::string_view Text() const;
    // Replaces the buffer's content, keeping its memory; reading starts anew
    // at its beginning.
    void SetText(std::string_view text);
    // Reads text where it lies, without copying it into the buffer: the
    // caller keeps it unchanged while this serialiser reads it. Writing or
    // appending copies it into the buffer first.
    void ReadText(std::string_view text);
    // Appends to the buffer, for a caller filling it piece by piece.
    void AppendText(std::string_view text);
    // The unread part of the buffer as a string; the buffer is left empty and
    // its memory given back.
    std::string TakeText();
    // Makes room for `bytes` more bytes of text.
    void Reserve(size_t bytes);
    // The buffer, with room for `bytes` more bytes, for a writer that appends
    // finished text to it straight; nothing may be pending (Flush first).
    std::string& OutputBuffer(size_t bytes);

    // Appends the line and "\r\n".
    void EmitLine(const std::string& line) override;
    // Appends the text alone.
    void EmitText(const std::string& text) override;
    // Takes the text up to the next line feed (all of the rest when there is
    // none) out of the buffer, without the carriage returns at its end. True,
    // with an empty line, when the buffer was already used up.
    bool ReadLine(std::string& line) final;

protected:
    bool ReadLineView(std::string_view& line) override;

private:
    // Copies text that ReadText gave into the buffer, for a change.
    void OwnText();

    std::string buffer_;
    // The text that ReadText gave, while it is read in place.
    std::string_view inPlace_;
    bool readingInPlace_ = false;
    size_t readOffset_ = 0;
};

} // namespace ostrel
