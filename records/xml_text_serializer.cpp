#include "records/xml_text_serializer.h"

#include "records/debug_log.h"
#include "records/portal_service_error.h"
#include "records/xml_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace ostrel {

namespace {

constexpr size_t kDebugLineLimit = 200;
constexpr size_t kTokenReserve = 1024;
constexpr char kEof = TXMLTextSerializer::kEofChar;
constexpr std::string_view kEofLine(&TXMLTextSerializer::kEofChar, 1);

enum : uint8_t {
    kSpace = 1,
    kNameStart = 2,
    kNameChar = 4,
    kEndOfContent = 8,
    // In the text of a simple element: the EOF character, which it cannot
    // hold, and an ampersand, which needs unescaping.
    kEofClass = 16,
    kAmpersand = 32,
    kNotBlank = 64
};

constexpr std::array<uint8_t, 256> MakeCharClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c : {'\t', '\n', '\r', ' '}) {
        classes[c] |= kSpace;
    }
    for (int c = 0; c < 256; ++c) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || c == '_') {
            classes[c] |= kNameStart | kNameChar;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':') {
            classes[c] |= kNameChar;
        }
    }
    classes['<'] |= kEndOfContent;
    classes[static_cast<uint8_t>(kEof)] |= kEndOfContent;
    return classes;
}

constexpr std::array<uint8_t, 256> kCharClasses = MakeCharClasses();

// What a character of a simple element's text says about the text.
constexpr std::array<uint8_t, 256> MakeTextClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        classes[c] = (kCharClasses[c] & kSpace) != 0 ? 0 : kNotBlank;
    }
    classes[static_cast<uint8_t>(kEof)] |= kEofClass;
    classes['&'] |= kAmpersand;
    return classes;
}

constexpr std::array<uint8_t, 256> kTextClasses = MakeTextClasses();

// The text classes of each character of a text, joined.
unsigned CharacterTextClasses(const char* text, size_t size) {
    unsigned holds = 0;
    for (size_t i = 0; i < size; ++i) {
        holds |= kTextClasses[static_cast<uint8_t>(text[i])];
    }
    return holds;
}

// Blanks, the EOF character and the ampersand all come before the
// apostrophe: a word of text without a character below it adds nothing to
// "not blank".
static_assert(
    [] {
        for (int c = '\''; c < 256; ++c) {
            if (kTextClasses[static_cast<size_t>(c)] != kNotBlank) {
                return false;
            }
        }
        return true;
    }(),
    "every character from the apostrophe on is only not blank");
bool WordHoldsCharacterBelowApostrophe(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    return ((word - kOnes * static_cast<uint8_t>('\'')) & ~word & (kOnes << 7)) != 0;
}

// The text classes of a simple element's text, joined. A text of eight
// characters or more that begins with a non-blank is read eight characters
// at a time (the last eight overlapping the ones before), each character
// looked at only in a word that holds one below the apostrophe.
unsigned TextClassesOf(const char* text, size_t size) {
    if (size < 8 || kTextClasses[static_cast<uint8_t>(text[0])] != kNotBlank) {
        return CharacterTextClasses(text, size);
    }
    unsigned holds = kNotBlank;
    for (size_t i = 0; i < size; i += 8) {
        const size_t at = std::min(i, size - 8);
        uint64_t word;
        std::memcpy(&word, text + at, 8);
        if (WordHoldsCharacterBelowApostrophe(word)) {
            holds |= CharacterTextClasses(text + at, 8);
        }
    }
    return holds;
}

bool Is(char c, uint8_t charClass) {
    return (kCharClasses[static_cast<uint8_t>(c)] & charClass) != 0;
}

// Writes a parse error message to the debug log line by line, breaking lines
// longer than the limit at the last blank before it (or at the limit).
void LogParseError(const std::string& message) {
    for (std::string_view line : SplitTextLines(message)) {
        while (line.size() > kDebugLineLimit) {
            size_t blank = line.substr(0, kDebugLineLimit).rfind(' ');
            if (blank == std::string_view::npos) {
                DebugLog(line.substr(0, kDebugLineLimit));
                line.remove_prefix(kDebugLineLimit);
            } else {
                DebugLog(line.substr(0, blank));
                line.remove_prefix(blank + 1);
            }
        }
        DebugLog(line);
    }
}

} // namespace

TXMLTextSerializer::TXMLTextSerializer() {
    token_.reserve(kTokenReserve);
}

void TXMLTextSerializer::Finalize() {
    Flush();
    TSerializer::Finalize();
}

void TXMLTextSerializer::Write(const std::string& text) {
    pending_.append(text);
}

void TXMLTextSerializer::WriteLine(const std::string& text) {
    if (pending_.empty()) {
        EmitLine(text);
        return;
    }
    pending_.append(text);
    EmitLine(pending_);
    pending_.clear();
}

void TXMLTextSerializer::Flush() {
    if (pending_.empty()) {
        return;
    }
    std::string text;
    text.swap(pending_);
    EmitText(text);
}

bool TXMLTextSerializer::ReadLineView(std::string_view& line) {
    bool end = ReadLine(lineStorage_);
    line = lineStorage_;
    return end;
}

void TXMLTextSerializer::DetachLine() {
    if (line_.data() != lineStorage_.data() && line_.data() != kEofLine.data()) {
        lineStorage_.assign(line_);
        line_ = lineStorage_;
    }
}

void TXMLTextSerializer::RestartReading() {
    lineStorage_.clear();
    line_ = {};
    next_ = 0;
    currentIndex_ = kNoIndex;
    current_ = ' ';
    token_.clear();
    inContent_ = false;
    inCData_ = false;
    inComment_ = false;
    lineNumber_ = 0;
}

// The character reader: past the end of the current line the next line is
// read and the current character is a line feed; at the end of input the
// line is the EOF character alone.
void TXMLTextSerializer::Advance() {
    if (next_ >= line_.size()) {
        NextLine();
        return;
    }
    currentIndex_ = next_;
    current_ = line_[next_++];
}

void TXMLTextSerializer::NextLine() {
    std::string_view line;
    bool end = ReadLineView(line);
    ++lineNumber_;
    line_ = end && line.empty() ? kEofLine : line;
    next_ = 0;
    currentIndex_ = kNoIndex;
    current_ = '\n';
}

// Moves past the current character and every following one that satisfies
// the predicate, a run of the current line at a time. The predicate never
// accepts the EOF character, so this ends at the end of input.
template <class Predicate> void TXMLTextSerializer::SkipWhile(Predicate predicate) {
    while (predicate(current_)) {
        const char* text = line_.data();
        const size_t size = line_.size();
        size_t i = next_;
        while (i < size && predicate(text[i])) {
            ++i;
        }
        if (i < size) {
            currentIndex_ = i;
            current_ = text[i];
            next_ = i + 1;
            return;
        }
        next_ = size;
        NextLine();
    }
}

// As SkipWhile, appending the characters passed over to the token.
template <class Predicate> void TXMLTextSerializer::TakeWhile(Predicate predicate) {
    while (predicate(current_)) {
        const char* text = line_.data();
        const size_t size = line_.size();
        size_t start = currentIndex_;
        if (start == kNoIndex) {
            token_.push_back(current_);
            start = next_;
        }
        size_t i = next_;
        while (i < size && predicate(text[i])) {
            ++i;
        }
        token_.append(text + start, i - start);
        if (i < size) {
            currentIndex_ = i;
            current_ = text[i];
            next_ = i + 1;
            return;
        }
        next_ = size;
        NextLine();
    }
}

// Whitespace that a "<" follows on the same line is dropped from character
// content anyway: passes over it without collecting it. False, changing
// nothing, when the whitespace runs on to anything else.
bool TXMLTextSerializer::SkipBlanksBeforeMarkup() {
    if (!Is(current_, kSpace)) {
        return false;
    }
    const char* text = line_.data();
    const size_t size = line_.size();
    size_t i = next_;
    // Indentation is blanks, eight at a time.
    while (size - i >= 8 && std::memcmp(text + i, "        ", 8) == 0) {
        i += 8;
    }
    while (i < size && Is(text[i], kSpace)) {
        ++i;
    }
    if (i == size || text[i] != '<') {
        return false;
    }
    currentIndex_ = i;
    current_ = '<';
    next_ = i + 1;
    return true;
}

// Character content: the current character and everything up to the next
// "<" or the end of input, found a line at a time with memchr.
void TXMLTextSerializer::TakeContent() {
    while (current_ != '<' && current_ != kEof) {
        const char* text = line_.data();
        const size_t size = line_.size();
        size_t start = currentIndex_;
        if (start == kNoIndex) {
            token_.push_back(current_);
            start = next_;
        }
        const char* end = text + size;
        const char* less = static_cast<const char*>(std::memchr(text + next_, '<', size - next_));
        const char* stop = less ? less : end;
        if (const void* eof = std::memchr(text + next_, kEof, stop - (text + next_))) {
            stop = static_cast<const char*>(eof);
        }
        const size_t i = static_cast<size_t>(stop - text);
        token_.append(text + start, i - start);
        if (i < size) {
            currentIndex_ = i;
            current_ = text[i];
            next_ = i + 1;
            return;
        }
        next_ = size;
        NextLine();
    }
}

// The content of a CDATA section ("]]>") or comment ("-->"): every character
// up to the terminator, which is consumed, or up to the end of input.
void TXMLTextSerializer::ReadSectionToken(char terminator) {
    for (;;) {
        TakeWhile([terminator](char c) { return c != terminator && c != kEof; });
        if (current_ == kEof) {
            return;
        }
        std::string_view next = line_.substr(next_, 2);
        if (next.size() == 2 && next[0] == terminator && next[1] == '>') {
            Advance();
            Advance();
            Advance();
            return;
        }
        token_.push_back(current_);
        Advance();
    }
}

// A token that begins with "<".
void TXMLTextSerializer::ReadMarkupToken() {
    Advance();
    std::string_view markup = "<";
    if (current_ == '!') {
        Advance();
        markup = "<!";
        if (current_ == '[' && line_.substr(next_, 6) == "CDATA[") {
            for (int i = 0; i < 7; ++i) {
                Advance();
            }
            markup = "<![CDATA[";
            inCData_ = true;
        } else if (current_ == '-' && line_.substr(next_, 1) == "-") {
            Advance();
            Advance();
            markup = "<!--";
            inComment_ = true;
        }
        if ((inCData_ || inComment_) && current_ == '\n') {
            Advance();
        }
    } else if (current_ == '/') {
        Advance();
        markup = "</";
    } else if (current_ == '?') {
        Advance();
        markup = "<?";
    }
    // Collected whitespace is dropped. Clearing and appending is cheaper than
    // assigning.
    token_.clear();
    token_.append(markup);
    inContent_ = inCData_ || inComment_;
}

const std::string& TXMLTextSerializer::ReadToken() {
    token_.clear();
    if (inCData_ || inComment_) {
        ReadSectionToken(inCData_ ? ']' : '-');
        inCData_ = false;
        inComment_ = false;
        inContent_ = true;
        return token_;
    }
    if (!inContent_) {
        SkipWhile([](char c) { return Is(c, kSpace); });
    } else if (!SkipBlanksBeforeMarkup()) {
        TakeWhile([](char c) { return Is(c, kSpace); });
        if (!Is(current_, kEndOfContent)) {
            TakeContent();
            return token_;
        }
        if (current_ == kEof && !token_.empty()) {
            return token_;
        }
    }
    const char c = current_;
    switch (c) {
    case kEof:
        token_.assign(1, kEof);
        return token_;
    case '<':
        ReadMarkupToken();
        return token_;
    case '>':
        token_.assign(1, '>');
        Advance();
        inContent_ = true;
        return token_;
    case '/':
    case '?':
        token_.push_back(c);
        Advance();
        if (current_ == '>') {
            token_.push_back('>');
            Advance();
            inContent_ = true;
        }
        return token_;
    case '-':
        token_.push_back(c);
        Advance();
        if (current_ == '-') {
            token_.push_back('-');
            Advance();
            if (current_ == '>') {
                token_.push_back('>');
                Advance();
            }
        }
        return token_;
    case '"':
    case '\'':
        token_.push_back(c);
        Advance();
        TakeWhile([c](char x) { return x != c && x != kEof; });
        if (current_ == c) {
            token_.push_back(c);
            Advance();
        }
        return token_;
    case '&':
        token_.push_back(c);
        Advance();
        TakeWhile([](char x) { return !Is(x, kSpace) && x != ';' && x != kEof; });
        if (current_ == ';') {
            token_.push_back(';');
            Advance();
        }
        return token_;
    default:
        if (Is(c, kNameStart)) {
            TakeWhile([](char x) { return Is(x, kNameChar); });
        } else {
            token_.push_back(c);
            Advance();
        }
        return token_;
    }
}

bool TXMLTextSerializer::PeekSimpleElement(std::string_view& name, std::string_view& content,
                                           TSimpleText& kind) {
    if (currentIndex_ == kNoIndex || inContent_ || inCData_ || inComment_ ||
        !SameToken(token_, "<")) {
        return false;
    }
    const char* line = line_.data();
    const size_t size = line_.size();
    const size_t nameStart = currentIndex_;
    if (!Is(line[nameStart], kNameStart)) {
        return false;
    }
    size_t nameEnd = nameStart + 1;
    while (nameEnd < size && Is(line[nameEnd], kNameChar)) {
        ++nameEnd;
    }
    if (nameEnd == size || line[nameEnd] != '>') {
        return false;
    }
    // The text runs to the next "<" on the line and holds no EOF character.
    const size_t textStart = nameEnd + 1;
    const void* less = std::memchr(line + textStart, '<', size - textStart);
    if (less == nullptr) {
        return false;
    }
    const size_t textEnd = static_cast<size_t>(static_cast<const char*>(less) - line);
    const unsigned holds = TextClassesOf(line + textStart, textEnd - textStart);
    if ((holds & kEofClass) != 0) {
        return false;
    }
    const size_t nameLength = nameEnd - nameStart;
    const size_t closeName = textEnd + 2;
    const size_t closeEnd = closeName + nameLength;
    if (closeEnd >= size || line[textEnd + 1] != '/' || line[closeEnd] != '>' ||
        std::memcmp(line + closeName, line + nameStart, nameLength) != 0) {
        return false;
    }
    name = std::string_view(line + nameStart, nameLength);
    content = std::string_view(line + textStart, textEnd - textStart);
    kind = (holds & kAmpersand) != 0  ? TSimpleText::Escaped
           : (holds & kNotBlank) != 0 ? TSimpleText::Plain
                                      : TSimpleText::Blank;
    simpleEnd_ = closeEnd;
    return true;
}

void TXMLTextSerializer::SkipSimpleElement() {
    // The closing ">" is the current character, as after reading the name.
    currentIndex_ = simpleEnd_;
    current_ = '>';
    next_ = simpleEnd_ + 1;
    Advance();
    inContent_ = true;
    ReadToken();
}

bool TXMLTextSerializer::ReadSimpleElement(std::string& name, std::string& text) {
    std::string_view foundName;
    std::string_view content;
    TSimpleText kind;
    if (!PeekSimpleElement(foundName, content, kind)) {
        return false;
    }
    name.assign(foundName);
    if (kind != TSimpleText::Blank) {
        AppendUnescapedXmlText(text, content);
    }
    SkipSimpleElement();
    return true;
}

void TXMLTextSerializer::NextToken(std::string& token) {
    token = ReadToken();
}

void TXMLTextSerializer::CurrentToken(std::string& token) {
    token = Token();
}

void TXMLTextSerializer::ReadRestOfLine(std::string& text) {
    if (next_ >= line_.size()) {
        NextLine();
    }
    text.assign(line_.substr(next_));
    next_ = line_.size();
    currentIndex_ = kNoIndex;
}

void TXMLTextSerializer::ExpectAfterLineFeeds(std::string_view expected) {
    while (IsToken("\n")) {
        ReadToken();
    }
    if (token_ != expected) {
        Fail("Expected : " + std::string(expected));
    }
    ReadToken();
}

void TXMLTextSerializer::SkipDeclarationsAndComments(bool comments) {
    for (;;) {
        if (IsToken("<?")) {
            while (ReadToken() != "?>" && !AtEndToken()) {
            }
        } else if (comments && IsToken("<!--")) {
            ReadToken();
        } else {
            return;
        }
        if (AtEndToken()) {
            return;
        }
        ReadToken();
    }
}

std::string TXMLTextSerializer::ParseErrorMessage(const std::string& detail) const {
    std::string message =
        "XML Parse error ( " + detail + " ) in line : " + std::to_string(lineNumber_) + ":\r\n<<";
    message.append(line_);
    message.append(">>");
    return message;
}

void TXMLTextSerializer::Error(const std::string& message) {
    std::string text = ParseErrorMessage(message);
    LogParseError(text);
    throw EPortalServiceError(text);
}

void TXMLTextSerializer::Fail(const std::string& detail) {
    Error(detail);
    throw EPortalServiceError(ParseErrorMessage(detail));
}

} // namespace ostrel
