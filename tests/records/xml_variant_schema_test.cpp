// TXMLVariantSchema: an XML fragment as a field value.
#include "records/portal_service_error.h"
#include "records/registry.h"
#include "records/xml_variant_schema.h"
#include "tests/records/xml_test_support.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::ParseXml;
using testing::RenderXml;
using testing::TDebugLogCapture;

TEST(XmlVariantSchemaTest, IsRegisteredAsSchema) {
    EXPECT_EQ(&FindSerializableClass("schema", TSerializable::StaticClass()),
              &TXMLVariantSchema::StaticClass());
    TOwned<TXMLVariantSchema> schema = MakeOwned<TXMLVariantSchema>();
    EXPECT_EQ(GetSerializableName(schema.get()), "schema");
}

TEST(XmlVariantSchemaTest, ParsesOnDemandAndDropsTheTreeWhenTheTextChanges) {
    TOwned<TXMLVariantSchema> schema = MakeOwned<TXMLVariantSchema>();
    EXPECT_EQ(schema->Tree(), nullptr);
    schema->SetText("<a x=\"1\"><b>t</b></a>");
    TXMLElement* tree = schema->Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Name(), "a");
    EXPECT_EQ(tree->ChildText("b"), "t");
    schema->SetText("<a x=\"1\"><b>t</b></a>");
    EXPECT_EQ(schema->Tree(), tree);
    schema->SetText("<c/>");
    EXPECT_EQ(schema->Tree()->Name(), "c");

    TDebugLogCapture log;
    schema->SetText("<c>");
    EXPECT_THROW(schema->Tree(), EPortalServiceError);
}

TEST(XmlVariantSchemaTest, StreamingWritesTheFragmentAnElementTreeLeavesItEmpty) {
    TOwned<TXMLVariantSchema> schema = MakeOwned<TXMLVariantSchema>();
    schema->SetText("<a x=\"1\"><b>t</b></a>");

    TOwned<TXMLStringSerializer> out = MakeOwned<TXMLStringSerializer>();
    out->WriteObject("Layout", schema.get());
    out->Flush();
    EXPECT_EQ(out->TakeText(), "<Layout>\r\n"
                               "    <a x=\"1\">\r\n"
                               "        <b>t</b>\r\n"
                               "    </a>\r\n"
                               "</Layout>\r\n");

    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    root->WriteObject("Layout", schema.get());
    EXPECT_EQ(RenderXml(*root), "<R>\r\n    <Layout />\r\n</R>\r\n");
}

TEST(XmlVariantSchemaTest, ReadingFromAnElementKeepsItsTextWithItsOwnTag) {
    TOwned<TXMLElement> root = ParseXml("<R><Layout><a><b>t</b></a></Layout></R>");
    TOwned<TXMLVariantSchema> schema = MakeOwned<TXMLVariantSchema>();
    root->ReadObject("Layout", schema.get());
    EXPECT_EQ(schema->Text(), "<Layout>\r\n"
                              "    <a>\r\n"
                              "        <b>t</b>\r\n"
                              "    </a>\r\n"
                              "</Layout>\r\n");
    EXPECT_EQ(schema->Tree()->FindChild("a")->ChildText("b"), "t");
}

} // namespace
} // namespace ostrel
