// TXMLTextSerializer: renders XML text line by line and tokenises XML text for
// the element-tree parser; used directly as a record's serialiser it writes
// and reads a record as a stream of elements. Where the lines go and come
// from is up to a subclass (EmitLine, EmitText, ReadLine), such as
// TXMLStringSerializer.
#pragma once

#include "records/serializer.h"
#include "records/xml_text.h"

#include <string>
#include <string_view>

namespace ostrel {

class TXMLTextSerializer : public TSerializer {
    OSTREL_SERIALIZABLE_CLASS(TXMLTextSerializer, TSerializer)
public:
    // The character that stands for the end of input.
    static constexpr char kEofChar = 26;

    TXMLTextSerializer();

    // Output: Write appends to the pending line, WriteLine sends the pending
    // line plus `text` to EmitLine, Flush sends a pending line to EmitText.
    void Write(const std::string& text) override;
    void WriteLine(const std::string& text) override;
    void Flush() override;

    // Input. Every input line begins with a line feed character; the end of
    // input is the EOF character.
    void NextToken(std::string& token) override;
    void CurrentToken(std::string& token) override;
    // The rest of the current input line (the next one when it is used up);
    // the position moves past its end.
    void ReadRestOfLine(std::string& text) override;
    // Raises EPortalServiceError with the message built by ParseErrorMessage,
    // after writing that message to the debug log.
    void Error(const std::string& message) override;

    // The tokeniser without copying, for the parsers: ReadToken reads the next
    // token, Token the current one (reading one first when there is none).
    // Both return the serialiser's one token buffer, whose content changes
    // with every token read.
    const std::string& ReadToken();
    const std::string& Token() { return token_.empty() ? ReadToken() : token_; }
    bool IsToken(std::string_view text) { return SameToken(Token(), text); }
    bool AtEndToken() const { return token_.size() == 1 && token_[0] == kEofChar; }
    // Passes over tokens that are a single line feed; then the current token
    // must equal `expected` (otherwise the error "Expected : " and the token)
    // and the next token is read.
    void Expect(std::string_view expected) {
        if (IsToken(expected) && expected != "\n") {
            ReadToken();
        } else {
            ExpectAfterLineFeeds(expected);
        }
    }
    // While the current token is "<?": skips it and everything up to "?>",
    // then reads the next token. Stops at the end of input.
    void SkipDeclarations() {
        if (IsToken("<?")) {
            SkipDeclarationsAndComments(/*comments=*/false);
        }
    }
    // The same for "<?" ... "?>" and for comments.
    void SkipDeclarationsAndComments() { SkipDeclarationsAndComments(/*comments=*/true); }
    // A shortcut for the commonest element, "name>text</name>" on the rest of
    // the current line just after a "<" token: no attributes, no markup in
    // the text. It leaves exactly the state that reading the element token
    // by token would leave, the token after the element included, assigns
    // the name and appends the unescaped text (nothing for whitespace only).
    // False, changing nothing, for anything else.
    bool ReadSimpleElement(std::string& name, std::string& text);
    // The same in two steps: PeekSimpleElement finds such an element and
    // gives its name and its text as written (views of the current line,
    // valid until SkipSimpleElement) with what the text holds, changing
    // nothing; SkipSimpleElement then reads past it.
    enum class TSimpleText { Blank, Plain, Escaped };
    bool PeekSimpleElement(std::string_view& name, std::string_view& content, TSimpleText& kind);
    void SkipSimpleElement();
    // Reports a parse error through Error; raises the error itself when an
    // override of Error returns.
    [[noreturn]] void Fail(const std::string& detail);
    // "XML Parse error ( detail ) in line : N:", "\r\n", "<<", the current
    // input line and ">>".
    std::string ParseErrorMessage(const std::string& detail) const;

    int LineNumber() const { return lineNumber_; }
    std::string_view CurrentLine() const { return line_; }

    // Streaming mode: each value is one element line at the current
    // IndentLevel; objects and lists nest their elements inside one element.
    void WriteString(const std::string& name, const std::string& value) override;
    void ReadString(const std::string& name, std::string& value) override;
    void WriteObject(const std::string& name, TSerializable* record) override;
    void ReadObject(const std::string& name, TSerializable* record) override;
    void WriteList(const std::string& name, TSerializableList* list) override;
    void WriteStrings(const std::string& name, const TStrings& strings) override;

    // Sends a pending line on, so that nothing written is lost.
    void Finalize() override;

protected:
    // The next input line as a view that stays valid until the next call or
    // until DetachLine; true at the end of input. The default reads through
    // ReadLine into the serialiser's own storage.
    virtual bool ReadLineView(std::string_view& line);
    // Copies the current input line into the serialiser's own storage; a
    // source calls it before changing memory that a view of it points into.
    void DetachLine();
    // Forgets everything read, keeping the memory: reading starts again at
    // the first line of the input.
    void RestartReading();

private:
    static constexpr size_t kNoIndex = static_cast<size_t>(-1);

    void Advance();
    void NextLine();
    template <class Predicate> void SkipWhile(Predicate predicate);
    template <class Predicate> void TakeWhile(Predicate predicate);
    void TakeContent();
    bool SkipBlanksBeforeMarkup();
    void ReadSectionToken(char terminator);
    void ReadMarkupToken();
    void ExpectAfterLineFeeds(std::string_view expected);
    void SkipDeclarationsAndComments(bool comments);
    // The current name text cut at its first blank when OmitAttributes.
    std::string_view TagText(const std::string& name) const;

    std::string pending_;
    std::string lineStorage_;
    // The current input line, the index of the next character to read in it
    // (the position counted from 0), the current character and its index in
    // the line (kNoIndex for the line feed that begins every line, and after
    // ReadRestOfLine has moved past the line).
    std::string_view line_;
    size_t next_ = 0;
    size_t currentIndex_ = kNoIndex;
    char current_ = ' ';
    std::string token_;
    bool inContent_ = false;
    bool inCData_ = false;
    bool inComment_ = false;
    int lineNumber_ = 0;
    // The index of the closing ">" of the element PeekSimpleElement found.
    size_t simpleEnd_ = 0;
};

} // namespace ostrel
