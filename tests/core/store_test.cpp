/*
 * Checks the documents embedded in the program against the catalogue and against the files that
 * CarriedDocumentPath names. Most tests open a TResourceStream by resource name and compare what
 * it yields, while the last two also ask the platform layer directly, since a stream cannot list
 * names or choose another type. The tests share no state and can run in any order.
 */
#include "documents/catalog.h"
#include "documents/errors.h"
#include "documents/resource_stream.h"
#include "platform/resources.h"
#include "tests/support/read_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

TEST(DocumentStore, CarriesEveryDocumentByteForByte)
{
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        const TResourceStream stream(entry.resourceName);
        EXPECT_EQ(stream.Size(), entry.size) << entry.resourceName;
        const auto file = ReadFile(CarriedDocumentPath(entry.fileName));
        EXPECT_TRUE(std::ranges::equal(stream.Bytes(), file)) << entry.fileName;
    }
}

TEST(DocumentStore, BeginsWithTheSignatureOfTheFormat)
{
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        const TResourceStream stream(entry.resourceName);
        const bool package = entry.format == TDocumentFormat::dfWordOpenXml;
        // The view takes its length from the terminating null, which works because neither
        // signature contains a zero byte: two bytes for a package, eight otherwise.
        const std::string_view signature = package ? "PK" : "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        // ASSERT, not EXPECT: memcmp below would read past the end of a document shorter than its
        // signature.
        ASSERT_GE(stream.Size(), signature.size());
        EXPECT_EQ(std::memcmp(stream.Bytes().data(), signature.data(), signature.size()), 0)
            << entry.resourceName;
    }
}

// A copy would show as a different address on each opening.
TEST(DocumentStore, ReadsTheExecutablesImageWithoutACopy)
{
    const TResourceStream first("DOC3");
    const TResourceStream second("DOC3");
    EXPECT_EQ(first.Bytes().data(), second.Bytes().data());
}

TEST(DocumentStore, CarriesExactlyTheCatalogueUnderItsType)
{
    std::vector<std::string> expected;
    for (const TDocumentEntry& entry : DocumentCatalog::All())
        expected.emplace_back(entry.resourceName);
    // The lists are compared whole, so a missing, extra or repeated name fails; the platform's
    // list is expected in ascending order.
    std::ranges::sort(expected);
    EXPECT_EQ(platform::EmbeddedResourceNames(kDocumentResourceType), expected);
}

TEST(DocumentStore, ReportsANameItDoesNotCarry)
{
    std::vector<std::string_view> names{"DOC19", "DOC0", ""};
#ifndef _WIN32
    names.push_back("doc1"); // Windows looks resource names up regardless of case
#endif
    for (std::string_view name : names) {
        try {
            const TResourceStream stream(name);
            ADD_FAILURE() << "opened " << name;
        } catch (const EResNotFound& error) {
            EXPECT_EQ(error.Message(), "Resource " + std::string(name) + " not found");
        }
    }
    EXPECT_FALSE(platform::FindEmbeddedResource("DATA", "DOC1"));
}

} // namespace
