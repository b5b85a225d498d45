/*
 * Keeps one text that is either owned in buffer_ or viewed in place through inPlace_, with
 * readOffset_ marking how much of it has been read. Every change first goes through OwnText, so
 * in-place text is copied into the buffer before anything is modified. DetachLine then ensures the
 * reader's current line no longer points into memory that is about to change.
 */
#include "records/xml_string_serializer.h"

#include "records/large_text_pages.h"

#include <cstring>

namespace ostrel {

std::string_view TXMLStringSerializer::Text() const {
    return (readingInPlace_ ? inPlace_ : std::string_view(buffer_)).substr(readOffset_);
}

void TXMLStringSerializer::SetText(std::string_view text) {
    RestartReading();
    buffer_.clear();
    readOffset_ = 0;
    readingInPlace_ = false;
    inPlace_ = {};
    buffer_.append(text);
}

void TXMLStringSerializer::ReadText(std::string_view text) {
    RestartReading();
    buffer_.clear();
    readOffset_ = 0;
    readingInPlace_ = true;
    inPlace_ = text;
}

void TXMLStringSerializer::OwnText() {
    // The reader's current line may view the buffer or the in-place text, so it is copied out
    // before either of them changes.
    DetachLine();
    if (readingInPlace_) {
        buffer_.clear();
        buffer_.append(inPlace_);
        readingInPlace_ = false;
        inPlace_ = {};
    }
}

void TXMLStringSerializer::AppendText(std::string_view text) {
    OwnText();
    buffer_.append(text);
}

std::string TXMLStringSerializer::TakeText() {
    DetachLine();
    std::string text;
    // Only a buffer that has not been read from is handed over by swap without copying; otherwise
    // just the unread part is copied.
    if (readingInPlace_ || readOffset_ > 0) {
        text.assign(Text());
    } else {
        text.swap(buffer_);
    }
    readingInPlace_ = false;
    inPlace_ = {};
    // Swapping with an empty string releases the buffer's memory, which clear would keep.
    std::string().swap(buffer_);
    readOffset_ = 0;
    return text;
}

void TXMLStringSerializer::Reserve(size_t bytes) {
    OwnText();
    const size_t capacity = buffer_.capacity();
    buffer_.reserve(buffer_.size() + bytes);
    if (buffer_.capacity() != capacity) {
        PreferLargePages(buffer_);
    }
}

std::string& TXMLStringSerializer::OutputBuffer(size_t bytes) {
    Reserve(bytes);
    return buffer_;
}

void TXMLStringSerializer::EmitLine(const std::string& line) {
    OwnText();
    buffer_.append(line);
    buffer_.append("\r\n");
}

void TXMLStringSerializer::EmitText(const std::string& text) {
    OwnText();
    buffer_.append(text);
}

bool TXMLStringSerializer::ReadLineView(std::string_view& line) {
    std::string_view rest = Text();
    if (rest.empty()) {
        line = std::string_view();
        return true;
    }
    const void* feed = std::memchr(rest.data(), '\n', rest.size());
    size_t length =
        feed ? static_cast<size_t>(static_cast<const char*>(feed) - rest.data()) : rest.size();
    // The offset moves past the line feed, while carriage returns are trimmed from the view only:
    // for the bytes a, b, CR, CR, LF the line is "ab" and the offset advances by five.
    readOffset_ += feed ? length + 1 : length;
    while (length > 0 && rest[length - 1] == '\r') {
        --length;
    }
    line = rest.substr(0, length);
    return false;
}

bool TXMLStringSerializer::ReadLine(std::string& line) {
    std::string_view view;
    bool end = ReadLineView(view);
    line.assign(view);
    return end;
}

} // namespace ostrel
