// Tokenising XML text and parsing it into element trees: tokens, declarations,
// comments, CDATA, parse errors with their messages and line numbers, the
// debug log, and the nesting bound.
#include "records/portal_service_error.h"
#include "records/xml_text_serializer.h"
#include "tests/records/xml_test_support.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::NestedElements;
using testing::ParseXml;
using testing::ParseXmlInto;
using testing::RenderXml;
using testing::TDebugLogCapture;

// One-character token the tokenizer returns once the text is used up; the first case shows it is
// returned again on every later call.
const std::string kEof(1, '\x1A');

// Reads exactly count tokens from a fresh string serializer, so each case's expected list also
// fixes how many calls are made, including calls past the end of the text.
std::vector<std::string> Tokens(const std::string& text, int count) {
    TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
    in->SetText(text);
    std::vector<std::string> tokens;
    std::string token;
    for (int i = 0; i < count; ++i) {
        in->NextToken(token);
        tokens.push_back(token);
    }
    return tokens;
}

// Traced from the cases: CR LF inside content becomes LF, and a line end is added after the last
// line, which is why each list ends with "\n" before kEof. Quoted values keep their quotes.
// Entities in content stay as written. Inside a comment or CDATA section the closing mark is
// consumed rather than returned.
TEST(XmlTokenizerTest, TokenSequences) {
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Tokens;
    };
    // The second case shows that "-", "--", "-->", "&x;" and "&y" outside content are separate
    // tokens, while "&x;" keeps its semicolon.
    const Case kCases[] = {
        {"markup, content and sections",
         "<?xml version=\"1.0\"?>\r\n<a b='c' d=\"e f\">x &amp; y<!-- note --><![CDATA[raw "
         "<data>]]></a>",
         {"<?",        "xml",        "version", "=", "\"1.0\"", "?>", "<",         "a",    "b",
          "=",         "'c'",        "d",       "=", "\"e f\"", ">",  "x &amp; y", "<!--", " note ",
          "<![CDATA[", "raw <data>", "</",      "a", ">",       "\n", kEof,        kEof}},
        {"punctuation outside content",
         "<a - -- --> / ? &x; &y z ! #>",
         {"<", "a", "-", "--", "-->", "/", "?", "&x;", "&y", "z", "!", "#", ">", "\n", kEof}},
        {"content spans lines and keeps its whitespace",
         "<a>  one\r\n  two  </a>",
         {"<", "a", ">", "  one\n  two  ", "</", "a", ">", "\n", kEof}},
        {"whitespace before a tag is dropped",
         "<a>\r\n    <b/>",
         {"<", "a", ">", "<", "b", "/>", "\n", kEof}},
        {"a line feed after a section opening is skipped",
         "<![CDATA[\r\nx\r\n]]><!--\r\ny-->",
         {"<![CDATA[", "x\n", "<!--", "y", "\n", kEof}},
        {"unterminated quote and section run to the end",
         "<a b=\"open",
         {"<", "a", "b", "=", "\"open\n", kEof}},
        {"names take letters, digits and _-.:",
         "<ns1:Item_2.x-y>",
         {"<", "ns1:Item_2.x-y", ">", "\n", kEof}},
    };
    // SCOPED_TRACE names the failing case, since all cases share one EXPECT.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Tokens(c.Text, static_cast<int>(c.Tokens.size())), c.Tokens);
    }
}

// CurrentToken does not advance, so calling it twice gives "ab" both times. ReadRestOfLine drops
// the blank before "cd" and moves reading to the next line. The current token stays "ab" until the
// next NextToken call.
TEST(XmlTokenizerTest, CurrentTokenRestOfLineAndLineNumbers) {
    TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
    in->SetText("ab cd\r\nef gh");
    std::string token;
    in->CurrentToken(token);
    EXPECT_EQ(token, "ab");
    EXPECT_EQ(in->LineNumber(), 1);
    std::string rest;
    in->ReadRestOfLine(rest);
    EXPECT_EQ(rest, "cd");
    in->CurrentToken(token);
    EXPECT_EQ(token, "ab");
    in->NextToken(token);
    EXPECT_EQ(token, "ef");
    // Lines are counted from 1, and CurrentLine gives the line being read without its line end.
    EXPECT_EQ(in->LineNumber(), 2);
    EXPECT_EQ(in->CurrentLine(), "ef gh");
}

// ReadLine returns true only when no line was left, and it always overwrites the output, so
// "stale" never survives.
TEST(XmlStringSerializerTest, ReadLineTakesLinesThroughAReadOffset) {
    struct Case {
        std::string Text;
        std::vector<std::pair<std::string, bool>> Lines;
    };
    // "x\r\r\n\ny\n" gives x, one empty line, then y: the extra CR does not start another line,
    // and the final LF adds no empty line.
    const Case kCases[] = {
        {"a\r\nb", {{"a", false}, {"b", false}, {"", true}, {"", true}}},
        {"x\r\r\n\ny\n", {{"x", false}, {"", false}, {"y", false}, {"", true}}},
        {"", {{"", true}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Text);
        TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
        in->SetText(c.Text);
        for (const auto& [expected, end] : c.Lines) {
            std::string line = "stale";
            EXPECT_EQ(in->ReadLine(line), end);
            EXPECT_EQ(line, expected);
        }
    }
    // Reading takes lines off the front, so after one ReadLine, Text holds only "two\n". EmitLine
    // appends text plus CR LF, Write appends text with no line end, and TakeText hands everything
    // over and leaves the text empty.
    TOwned<TXMLStringSerializer> io = MakeOwned<TXMLStringSerializer>();
    io->SetText("one\ntwo\n");
    std::string line;
    io->ReadLine(line);
    EXPECT_EQ(io->Text(), "two\n");
    io->EmitLine("three");
    io->Write("four");
    io->Flush();
    EXPECT_EQ(io->TakeText(), "two\nthree\r\nfour");
    EXPECT_EQ(io->Text(), "");
}

// Text read in place is the caller's until something is written: then it is
// copied, and reading goes on where it was.
TEST(XmlStringSerializerTest, TextReadInPlaceIsCopiedBeforeAnyChange) {
    std::string text = "<a>\n<b>x</b>\n</a>\n";
    TOwned<TXMLStringSerializer> io = MakeOwned<TXMLStringSerializer>();
    // ReadText reads the caller's buffer without copying it, which the equal data pointers show.
    io->ReadText(text);
    EXPECT_EQ(io->Text().data(), text.data());
    EXPECT_EQ(io->ReadToken(), "<");
    EXPECT_EQ(io->ReadToken(), "a");
    // Appending forces the copy. The caller's buffer is overwritten on the next line, yet the
    // reads that follow still see the original text.
    io->AppendText("<c/>");
    text.assign(text.size(), '#');
    EXPECT_EQ(io->ReadToken(), ">");
    EXPECT_EQ(io->ReadToken(), "<");
    EXPECT_EQ(io->ReadToken(), "b");
    // Text holds what follows the line being read: "<b>x</b>" has been taken as the current line,
    // and "<c/>" follows the rest.
    EXPECT_EQ(io->Text(), "</a>\n<c/>");
    std::string kept = "<r>t</r>";
    // A new ReadText restarts reading on another buffer, dropping what was left of the old one.
    io->ReadText(kept);
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    root->ReadFrom(*io);
    EXPECT_EQ(root->Text(), "t");
    io->ReadText(kept);
    // EmitLine copies the in-place text before writing, so clearing kept afterwards leaves the
    // output whole.
    io->EmitLine("<s/>");
    kept.clear();
    EXPECT_EQ(io->TakeText(), "<r>t</r><s/>\r\n");
}

// The declaration and the processing instruction inside Serial are dropped. The comment becomes a
// child of its own class. The numeric reference "&#48;" is kept undecoded.
TEST(XmlParseTest, DeclarationsCommentsCDataAndAttributes) {
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                 "<Board kind=\"quendle\" rev='B'>\r\n"
                                 "    <!-- inventory note -->\r\n"
                                 "    <Serial>&#48;042<?pi skipped?></Serial>\r\n"
                                 "    <Script>\r\n"
                                 "        <![CDATA[\r\n"
                                 "        load <bitfile>\r\n"
                                 "          verify\r\n"
                                 "        ]]>\r\n"
                                 "    </Script>\r\n"
                                 "</Board>\r\n";
    TOwned<TXMLElement> root = ParseXml(document);
    EXPECT_EQ(root->Name(), "Board");
    EXPECT_EQ(root->AttributeValue("kind"), "quendle");
    // Single quotes are kept as part of the value, and rendering then wraps the value in double
    // quotes.
    EXPECT_EQ(root->AttributeValue("rev"), "'B'");
    ASSERT_EQ(root->ChildCount(), 3);
    EXPECT_EQ(root->Child(0)->ClassName(), "TXmlCommentSection");
    // The comment's leading blank is gone, but its trailing blank stays and a CR LF is added.
    EXPECT_EQ(root->Child(0)->Text(), "inventory note \r\n");
    EXPECT_EQ(root->ChildText("Serial"), "&#48;042");
    TXMLElement* script = root->FindChild("Script");
    ASSERT_EQ(script->ChildCount(), 1);
    EXPECT_EQ(script->Child(0)->ClassName(), "TXMLCDataSection");
    // Each CDATA line loses the same eight blanks, so "verify" keeps the two it had beyond them.
    // The line feed after the opening mark is skipped.
    EXPECT_EQ(script->Child(0)->Text(), "load <bitfile>\r\n  verify\r\n");
    // The whitespace around the section is not kept as the element's text.
    EXPECT_EQ(script->Text(), "");

    const std::string rendered = RenderXml(*root);
    EXPECT_EQ(rendered, "<Board kind=\"quendle\" rev=\"'B'\">\r\n"
                        "    <!--\r\n"
                        "    inventory note \r\n"
                        "    -->\r\n"
                        "    <Serial>&amp;#48;042</Serial>\r\n"
                        "    <Script>\r\n"
                        "        <![CDATA[\r\n"
                        "        load <bitfile>\r\n"
                        "          verify\r\n"
                        "        ]]>\r\n"
                        "    </Script>\r\n"
                        "</Board>\r\n");
    // The first rendering differs from the input in comment layout and the escaped ampersand, but
    // rendering what it parses to gives the same text again.
    TOwned<TXMLElement> again = ParseXml(rendered);
    EXPECT_EQ(RenderXml(*again), rendered);
}

// Parsing into an existing element renames it to the parsed root's name. Parsed children are
// appended after the children it already had, and each one gets the element as its parent.
TEST(XmlParseTest, RootTakesTheParsedNameAndKeepsEarlierChildren) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("Other");
    root->AddChild("kept");
    ParseXmlInto(*root, "<a x=\"1\"><b/>text</a>");
    EXPECT_EQ(root->Name(), "a");
    ASSERT_EQ(root->ChildCount(), 2);
    EXPECT_EQ(root->Child(0)->Name(), "kept");
    EXPECT_EQ(root->Child(1)->Name(), "b");
    EXPECT_EQ(root->Text(), "text");
    EXPECT_EQ(root->Child(1)->Parent(), root.get());
}

// TDebugLogCapture collects the lines the parser logs on error. The thrown message quotes the line
// being read between "<<" and ">>".
TEST(XmlParseTest, ANamedRootTakesOnlyAnIdentifierAsItsName) {
    TDebugLogCapture log;
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("Other");
    try {
        ParseXmlInto(*root, "<1a/>");
        ADD_FAILURE() << "no error";
    } catch (const EPortalServiceError& error) {
        EXPECT_EQ(
            error.what(),
            std::string("XML Parse error ( Identifier expected. ) in line : 1:\r\n<<<1a/>>>"));
    }
    // A failed name check leaves the element's name as it was.
    EXPECT_EQ(root->Name(), "Other");
}

// Other serialisers give empty tokens for ever; reading from them must not
// loop.
TEST(XmlParseTest, OnlyTextSerialisersSupplyTokens) {
    // An element serves here as the non-text serializer. Reading from it leaves name, children and
    // attribute list unchanged.
    TOwned<TXMLElement> source = MakeOwned<TXMLElement>("Source");
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("Root");
    root->ReadFrom(*source);
    root->EnsureAttributes().ReadFrom(*source);
    EXPECT_EQ(root->Name(), "Root");
    EXPECT_EQ(root->ChildCount(), 0);
    EXPECT_EQ(root->Attributes()->Count(), 0);
}

// WriteTypeAttributes set before parsing is copied to each child the parse creates, so the child's
// xsi:type is rendered.
TEST(XmlParseTest, ChildrenInheritTypeAttributesWhenParsed) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    root->WriteTypeAttributes = true;
    ParseXmlInto(*root, "<a><b xsi:type=\"xsd:int\">1</b></a>");
    EXPECT_TRUE(root->Child(0)->WriteTypeAttributes);
    EXPECT_EQ(RenderXml(*root), "<a>\r\n    <b xsi:type=\"xsd:int\">1</b>\r\n</a>\r\n");
}

// Elements written "<name>text</name>" on one line are read by a shortcut;
// the same documents with a blank before each closing ">" go the general way
// and must give the same trees.
TEST(XmlParseTest, SimpleElementsReadAsTheGeneralWayReadsThem) {
    const std::string kDocuments[] = {
        "<r><a>x &amp; y</a><b>  </b><c>\t\r</c><d>v</d>text</r>",
        "<r>\r\n    <a>1</a>\r\n    <b></b>\r\n    <c> lead and trail </c>\r\n</r>\r\n",
        "<r><ns1:a>&#65;&lt;</ns1:a><x.y-z_>q</x.y-z_><a>1</a>tail<b>2</b></r>",
        "<r><a>one</a><a>two</a><!-- c --><a>three</a><![CDATA[d]]><a>four</a></r>",
    };
    for (const std::string& document : kDocuments) {
        SCOPED_TRACE(document);
        // Inserts a blank before the ">" of every end tag, so "</a>" becomes "</a >". Searching
        // again from at + 2 steps past the "</" just found, and the insertion lies after it.
        std::string general = document;
        for (size_t at = general.find("</"); at != std::string::npos;
             at = general.find("</", at + 2)) {
            general.insert(general.find('>', at), " ");
        }
        // Guards against a document with no end tag, where both parses would trivially agree.
        ASSERT_NE(general, document);
        TOwned<TXMLElement> shortcut = ParseXml(document);
        TOwned<TXMLElement> reference = ParseXml(general);
        EXPECT_EQ(RenderXml(*shortcut), RenderXml(*reference));
    }
}

// The rendered tree, or the error that parsing raised without the line it
// quotes.
std::string ParseOutcome(const std::string& text) {
    // Captures the log so errors raised in the loops below stay out of the real debug log.
    TDebugLogCapture log;
    try {
        return RenderXml(*ParseXml(text));
    } catch (const EPortalServiceError& error) {
        const std::string message = error.what();
        // The quoted line differs between a document and its general form because of the inserted
        // blanks. Only the part before the first CR LF can therefore be compared.
        return message.substr(0, message.find("\r\n"));
    }
}

// The shortcut tells what a text holds eight characters at a time: an
// ampersand or an EOF character at any place of a long or short text, after
// a blank or not, is found as the general way finds it.
TEST(XmlParseTest, SimpleElementTextsAreClassifiedWhereverTheirMarksLie) {
    // Two entities, the end-of-text character and a blank. Each one is put at every place of texts
    // of 0 to 19 characters, after no lead, a blank or a tab. For example, a length of 9 with at =
    // 8 puts the mark at the start of the second group of eight.
    const std::string kMarks[] = {"&amp;", "&lt;", std::string(1, '\x1A'), " "};
    for (const std::string& mark : kMarks) {
        for (const std::string lead : {"", " ", "\t"}) {
            for (size_t length = 0; length <= 19; ++length) {
                for (size_t at = 0; at <= length; ++at) {
                    std::string text = lead + std::string(length, 'v');
                    text.insert(lead.size() + at, mark);
                    const std::string document = "<r><a>" + text + "</a><b>" + text + "</b></r>";
                    // The general form differs only by a blank before each end tag's ">",
                    // including the root's.
                    const std::string general = "<r><a>" + text + "</a ><b>" + text + "</b ></r >";
                    SCOPED_TRACE(::testing::PrintToString(document));
                    EXPECT_EQ(ParseOutcome(document), ParseOutcome(general));
                }
            }
        }
    }
}

TEST(XmlParseTest, SimpleElementsThatDoNotCloseReportAsTheGeneralWay) {
    const std::string eof(1, '\x1A');
    struct Case {
        std::string Text;
        std::string Message;
    };
    const Case kCases[] = {
        {"<r><a>x</b></r>", "XML Parse error ( Expected : a ) in line : 1:\r\n<<<r><a>x</b></r>>>"},
        {"<r><a>1</a>\r\n<b>2</b></c>",
         "XML Parse error ( Expected : r ) in line : 2:\r\n<<<b>2</b></c>>>"},
        {"<r><a>1</a>", "XML Parse error ( Expected : </ ) in line : 2:\r\n<<" + eof + ">>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Text);
        TDebugLogCapture log;
        try {
            ParseXml(c.Text);
            ADD_FAILURE() << "no error";
        } catch (const EPortalServiceError& error) {
            EXPECT_EQ(error.what(), c.Message);
        }
    }
}

// Detail is the text between the parentheses, Line the reported line number, and CurrentLine the
// text quoted between "<<" and ">>".
struct ErrorCase {
    const char* Name;
    std::string Text;
    std::string Detail;
    int Line;
    std::string CurrentLine;
};

TEST(XmlParseTest, ErrorsNameTheProblemAndTheLineBeingRead) {
    const ErrorCase kCases[] = {
        {"empty input", "", "expecting \"<\" but found \"" + kEof + "\"", 1, kEof},
        {"comment before the root", "<!-- c -->\r\n<a/>", "expecting \"<\" but found \"<!--\"", 1,
         "<!-- c -->"},
        {"tag name not an identifier", "<1a/>", "Identifier expected.", 1, "<1a/>"},
        {"attribute name not an identifier", "<a 1=\"x\"/>", "identifier expected.", 1,
         "<a 1=\"x\"/>"},
        {"attribute without =", "<a b \"x\"/>", "expected \"=\"", 1, "<a b \"x\"/>"},
        {"wrong end tag", "<a>\r\n  <b>\r\n</a>", "Expected : b", 3, "</a>"},
        {"wrong end tag after blank lines", "<a>\r\n\r\n<b></c>\r\n</a>", "Expected : b", 3,
         "<b></c>"},
        {"content runs to the end", "<a>text", "Expected : </", 2, kEof},
        {"start tag runs to the end", "<a b=\"x\"", "Expected : </", 2, kEof},
    };
    for (const ErrorCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        const std::string expected = "XML Parse error ( " + c.Detail +
                                     " ) in line : " + std::to_string(c.Line) + ":\r\n<<" +
                                     c.CurrentLine + ">>";
        TDebugLogCapture log;
        try {
            ParseXml(c.Text);
            ADD_FAILURE() << "no error";
        } catch (const EPortalServiceError& error) {
            EXPECT_EQ(error.what(), expected);
        }
        // The log gets two lines: the message up to the quoted part, then the quoted line on its
        // own.
        EXPECT_EQ(log.Lines, (std::vector<std::string>{expected.substr(0, expected.find("\r\n")),
                                                       "<<" + c.CurrentLine + ">>"}));
    }
}

// The quoted line in the log is cut into pieces of at most 200 characters, counting the leading
// "<<". A cut falls at the last blank before that point, and the blank itself is dropped.
TEST(XmlParseTest, LongErrorLinesAreBrokenForTheDebugLog) {
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Pieces;
    };
    const std::string b(120, 'b');
    const std::string c(120, 'c');
    const std::string nines(300, '9');
    const Case kCases[] = {
        {"at the last blank before 200", "<a " + b + " " + c + " 1/>", {"<<<a " + b, c + " 1/>>>"}},
        {"at 200 without a blank",
         "<" + nines,
         {"<<<" + nines.substr(0, 197), nines.substr(197) + ">>"}},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.Name);
        TDebugLogCapture log;
        EXPECT_THROW(ParseXml(k.Text), EPortalServiceError);
        // One log line for the message, then one per piece.
        ASSERT_EQ(log.Lines.size(), 1 + k.Pieces.size());
        EXPECT_EQ(std::vector<std::string>(log.Lines.begin() + 1, log.Lines.end()), k.Pieces);
    }
}

TEST(XmlParseTest, NestingIsBounded) {
    // A chain exactly kMaxDepth deep parses. The depth is counted from 1 at the root down through
    // first children.
    TOwned<TXMLElement> deepest = ParseXml(NestedElements(TXMLElement::kMaxDepth));
    int depth = 1;
    for (TXMLElement* e = deepest.get(); e->ChildCount() > 0; e = e->Child(0)) {
        ++depth;
    }
    EXPECT_EQ(depth, TXMLElement::kMaxDepth);

    TDebugLogCapture log;
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    try {
        // One more level makes the parse throw; the message gives the bound as 10000.
        ParseXmlInto(*root, NestedElements(TXMLElement::kMaxDepth + 1));
        ADD_FAILURE() << "no error";
    } catch (const EPortalServiceError& error) {
        const std::string expected =
            "XML Parse error ( Element nesting deeper than 10000 levels ) in line : 1:\r\n";
        // Only the prefix is compared, because the quoted line follows it.
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
    }
    // The partial tree stays with its owner and is freed with it.
    EXPECT_EQ(root->Name(), "a");
    // The chain built before the error hangs below the root as its single child.
    EXPECT_EQ(root->ChildCount(), 1);
}

} // namespace
} // namespace ostrel
