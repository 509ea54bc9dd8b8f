#include "documents/catalog.h"
#include "forms/form1_handlers.h"
#include "forms/form1_layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// The handlers are the catalogue's, one for each of its buttons, and they are what the
// buttons of the window's description name.
TEST(Form1Handlers, AreTheCataloguesButtonsAndWhatTheDescriptionNames)
{
    const forms::Handlers handlers = forms::Form1Handlers([] { return nullptr; });
    EXPECT_EQ(handlers.size(), DocumentCatalog::All().size());
    for (const TDocumentEntry& entry : DocumentCatalog::All())
        EXPECT_TRUE(handlers.contains(std::string(entry.button) + "Click")) << entry.button;

    std::ifstream in(TAMBLOR_FORM1_DESCRIPTION, std::ios::binary);
    const std::string description{std::istreambuf_iterator<char>(in), {}};
    std::size_t buttons = 0;
    for (const auto& page : forms::ReadForm1Layout(description, handlers).pageControl.pages)
        buttons += page.buttons.size();
    EXPECT_EQ(buttons, handlers.size());
}

} // namespace
