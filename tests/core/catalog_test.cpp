/*
 * Checks the document catalogue as a whole and then entry by entry. The first two tests walk every
 * entry for uniqueness, naming and format; the later ones look entries up by button and build a
 * path from one. They read the table and touch no file on disk.
 */
#include "documents/catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string_view ExtensionOf(std::string_view fileName)
{
    // Searches from the end, so "Пояснит.записка.doc" gives ".doc". A name without a dot makes
    // substr throw, which fails the test.
    return fileName.substr(fileName.rfind('.'));
}

TEST(DocumentCatalog, TiesEachButtonResourceAndFileToExactlyOneEntry)
{
    std::set<std::string_view> buttons, resources, files;
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        // The second member of insert's result is false for a value already in the set, so a
        // duplicate is reported by its own text.
        EXPECT_TRUE(buttons.insert(entry.button).second) << entry.button;
        EXPECT_TRUE(resources.insert(entry.resourceName).second) << entry.resourceName;
        EXPECT_TRUE(files.insert(entry.fileName).second) << entry.fileName;
        // PathOf puts the name behind the folder, so a separator in it would lead into another
        // folder.
        EXPECT_EQ(entry.fileName.find_first_of("/\\"), std::string_view::npos) << entry.fileName;
    }
    // With no duplicates reported above, 18 buttons mean 18 entries. The loop below then finds
    // DOC1 to DOC18, which leaves no room for any other resource name.
    EXPECT_EQ(buttons.size(), 18u);
    for (int number = 1; number <= 18; ++number)
        EXPECT_TRUE(resources.contains("DOC" + std::to_string(number))) << number;
}

TEST(DocumentCatalog, FormatFollowsTheExtensionAndCompoundFilesFillWholeSectors)
{
    int openXmlEntries = 0;
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        const auto extension = ExtensionOf(entry.fileName);
        switch (entry.format) {
        case TDocumentFormat::dfWordBinary:
            EXPECT_EQ(extension, ".doc") << entry.fileName;
            // The older binary formats are compound files built of 512-byte sectors, so a
            // remainder points to a truncated or altered document: 1024 passes, 1000 does not.
            EXPECT_EQ(entry.size % 512, 0u) << entry.fileName;
            break;
        case TDocumentFormat::dfExcelBinary:
            EXPECT_EQ(extension, ".xls") << entry.fileName;
            EXPECT_EQ(entry.size % 512, 0u) << entry.fileName;
            break;
        case TDocumentFormat::dfWordOpenXml:
            EXPECT_EQ(extension, ".docx") << entry.fileName;
            EXPECT_EQ(entry.resourceName, "DOC8");
            ++openXmlEntries;
            break;
        }
    }
    EXPECT_EQ(openXmlEntries, 1);
}

// The file name is not the button's caption: several are shortened, and one caption
// ends in a blank that its file name does not have.
TEST(DocumentCatalog, FindsTheEntryOfAButton)
{
    struct Case {
        std::string_view button, resource, file;
    };
    const Case cases[] = {
        {"Button1", "DOC1", "Глоссарий к МСФО (приложение).doc"},
        {"Button2", "DOC5", "Первичные докум.doc"},
        {"Button27", "DOC16", "Пояснит.записка.doc"},
        {"Button39", "DOC9", "Уч.политика по МСФО для МСБ (Метод.раздел).doc"},
        {"Button9", "DOC12", "Отчет о финансовом положении.xls"},
        {"Button28", "DOC17", "Приказ.doc"},
        {"Button38", "DOC8", "Рабочий план счетов.docx"},
    };
    for (const Case& c : cases) {
        const TDocumentEntry* entry = DocumentCatalog::FindByButton(c.button);
        // Stops the test here, as the next lines dereference the entry.
        ASSERT_NE(entry, nullptr) << c.button;
        EXPECT_EQ(entry->resourceName, c.resource);
        EXPECT_EQ(entry->fileName, c.file);
    }
    // The lookup takes the whole name exactly: a different case, a trailing blank or a resource
    // name finds nothing, and "Button10" does not fall back to "Button1".
    for (std::string_view notAButton : {"", "Button10", "button1", "Button1 ", "DOC1"})
        EXPECT_EQ(DocumentCatalog::FindByButton(notAButton), nullptr) << notAButton;
}

TEST(DocumentCatalog, PathIsTheFolderAndTheFileName)
{
    const TDocumentEntry& entry = *DocumentCatalog::FindByButton("Button28");
    const std::string folder = DocumentFolder();
    // Must come before the checks below, since back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_NE(folder.back(), '\\');
#ifdef _WIN32
    EXPECT_EQ(folder, "c:\\Tamblor");
    EXPECT_EQ(DocumentCatalog::PathOf(entry), "c:\\Tamblor\\Приказ.doc");
#else
    EXPECT_EQ(folder, std::string(std::getenv("HOME")) + "/Tamblor");
    EXPECT_EQ(DocumentCatalog::PathOf(entry), folder + "/Приказ.doc");
#endif
}

} // namespace
