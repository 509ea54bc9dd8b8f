/*
 * Reads form descriptions through ReadForm1Layout and checks the layout it returns or the error it
 * throws. The real description is compared field by field with expected values and with the shared
 * button table; a small form written out here then serves for font inheritance, button order and
 * remembered line numbers. The fault cases reuse that small form, changing one piece of text at a
 * time. Each call also needs a set of handlers, because the reader checks every OnClick against
 * it.
 */
#include "documents/errors.h"
#include "forms/form1_layout.h"
#include "tests/support/main_window_buttons.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using forms::Bounds;
using forms::ButtonLayout;
using forms::FormLayout;
using forms::ReadForm1Layout;

namespace {

std::string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The handlers a window of the table's buttons has, doing nothing.
forms::Handlers HandlersOf(std::initializer_list<std::string> buttons)
{
    // The keys must be the button's name followed by Click, as in Button28Click, because that is
    // the text OnClick gives in the descriptions.
    forms::Handlers handlers;
    for (const std::string& button : buttons)
        handlers.emplace(button + "Click", [] {});
    return handlers;
}

// Takes the names from the shared table, so a button that the description has and the table lacks
// is already an error in the reader, before anything is compared.
forms::Handlers MainWindowHandlers()
{
    forms::Handlers handlers;
    for (const MainWindowButton& row : kMainWindowButtons)
        handlers.emplace(std::string(row.name) + "Click", [] {});
    return handlers;
}

// The height is positive here although a description states it as a negative number: Font.Height =
// -11 becomes 11.
const forms::Font kRegular{"MS Sans Serif", 11, {}};
const forms::Font kBold{"MS Sans Serif", 11, {.bold = true}};

TEST(Form1Layout, IsTheMainWindowAsItIsLaidOut)
{
    const FormLayout form =
        ReadForm1Layout(ReadText(TAMBLOR_FORM1_DESCRIPTION), MainWindowHandlers());
    EXPECT_EQ(form.name, "Form1");
    EXPECT_EQ(form.caption, "Tamblor");
    EXPECT_EQ(std::pair(form.left, form.top), std::pair(156, 287));
    EXPECT_EQ(std::pair(form.clientWidth, form.clientHeight), std::pair(582, 356));
    EXPECT_EQ(form.borderIcons, (forms::BorderIcons{.systemMenu = true, .minimize = true}));
    EXPECT_EQ(form.colour, forms::SystemColour::ButtonFace);
    EXPECT_EQ(form.font, kRegular);
    EXPECT_EQ(form.icon.name, "MAINICON");

    const forms::PageControlLayout& pages = form.pageControl;
    EXPECT_EQ(pages.name, "PageControl1");
    EXPECT_EQ(pages.bounds, (Bounds{8, 8, 569, 337}));
    EXPECT_EQ(pages.font, kBold) << "the tabs' captions are bold";
    // The active page is kept as an index counted from zero, not as the name that the description
    // gives.
    EXPECT_EQ(pages.activePage, 0u);

    const struct {
        const char* name;
        const char* caption;
        forms::Font font;
        const char* picture;
        Bounds pictureBounds;
    } expectedPages[] = {
        {"TabSheet1", "- 1 -", kRegular, "Image1", {400, 8, 137, 193}},
        {"TabSheet2", "Бланки финотчетов", kBold, "Image2", {328, 16, 209, 281}},
        {"TabSheet3",
         "Документы по трансформации баланса",
         kRegular,
         "Image3",
         {328, 16, 209, 281}},
    };
    // Must stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(pages.pages.size(), std::size(expectedPages));
    // Holds pointers into form, which is const and outlives them, so no button is copied and none
    // can move.
    std::vector<std::vector<const ButtonLayout*>> buttonsOfPage(pages.pages.size());
    for (std::size_t index = 0; index < pages.pages.size(); ++index) {
        const forms::PageLayout& page = pages.pages[index];
        SCOPED_TRACE(page.name);
        EXPECT_EQ(page.name, expectedPages[index].name);
        EXPECT_EQ(page.caption, expectedPages[index].caption);
        EXPECT_EQ(page.font, expectedPages[index].font);
        EXPECT_EQ(page.picture.name, expectedPages[index].picture);
        EXPECT_EQ(page.picture.bounds, expectedPages[index].pictureBounds);
        // The three pages have their own image components, but all of them show the one picture
        // resource.
        EXPECT_EQ(page.picture.picture.name, "COVER");
        for (const ButtonLayout& button : page.buttons)
            buttonsOfPage[index].push_back(&button);
    }

    // Every button in the regular face, in its page's tab order, with its own handler.
    std::vector<std::size_t> taken(pages.pages.size());
    // The table lists each page's buttons in tab order, though pages may alternate. taken[page]
    // counts the buttons of that page matched so far, so the third row for page 1 is compared with
    // buttonsOfPage[1][2].
    for (const MainWindowButton& row : kMainWindowButtons) {
        SCOPED_TRACE(row.name);
        const auto page = std::size_t(row.page);
        // Guards the index below when the layout has fewer buttons on the page than the table.
        ASSERT_LT(taken[page], buttonsOfPage[page].size());
        const ButtonLayout& button = *buttonsOfPage[page][taken[page]++];
        EXPECT_EQ(button.name, row.name);
        EXPECT_EQ(button.caption, row.caption);
        EXPECT_EQ(button.bounds, (Bounds{row.left, row.top, row.width, kButtonHeight}));
        EXPECT_EQ(button.font, kRegular);
        EXPECT_EQ(button.handler, std::string(row.name) + "Click");
    }
    // The loop above proves only that every row of the table has its button; equal counts prove
    // that the layout has no further ones.
    for (std::size_t page = 0; page < taken.size(); ++page)
        EXPECT_EQ(taken[page], buttonsOfPage[page].size()) << "buttons beyond the table";
}

// A small form with each kind of component, whose faults are made by replacing text.
constexpr const char* kSmallForm = R"(TForm1 Form1 {
    Caption = "T"
    Left = 1
    Top = 2
    ClientWidth = 30
    ClientHeight = 40
    BorderStyle = bsSingle
    BorderIcons = [biSystemMenu, biMinimize]
    Color = clBtnFace
    Font.Name = "MS Sans Serif"
    Font.Height = -11
    Font.Style = []
    Icon = "MAINICON"
    TPageControl Pages {
        Left = 1 Top = 2 Width = 3 Height = 4
        ActivePage = Second
        Font.Style = [fsBold]
        TabOrder = 0
        TTabSheet First {
            Caption = "- 1 -"
            TImage Cover1 { Left = 1 Top = 2 Width = 3 Height = 4 Picture = "COVER" Stretch = True }
            TButton Button28 { Caption = "B" Left = 1 Top = 2 Width = 3 Height = 4 TabOrder = 1 OnClick = Button28Click }
            TButton Button29 {
                Caption = "C" Left = 5 Top = 6 Width = 7 Height = 8
                Font.Style = [fsItalic]
                TabOrder = 0
                OnClick = Button29Click
            }
        }
        TTabSheet Second {
            Caption = "- 2 -"
            Font.Name = "Arial"
            TImage Cover2 { Left = 1 Top = 2 Width = 3 Height = 4 Picture = "COVER" Stretch = True }
        }
    }
}
)";

std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    const auto at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

TEST(Form1Layout, ResolvesFontsOrdersButtonsAndKeepsTheLinesOfResources)
{
    const FormLayout form = ReadForm1Layout(kSmallForm, HandlersOf({"Button28", "Button29"}));
    const forms::PageLayout& first = form.pageControl.pages[0];
    ASSERT_EQ(first.buttons.size(), 2u);
    // Button29 is written after Button28, yet comes first because its TabOrder is 0 and Button28's
    // is 1.
    EXPECT_EQ(first.buttons[0].name, "Button29") << "TabOrder 0 comes first";
    EXPECT_EQ(first.buttons[0].font, (forms::Font{"MS Sans Serif", 11, {.italic = true}}));
    EXPECT_EQ(first.buttons[0].bounds, (Bounds{5, 6, 7, 8}));
    // Button28 states no font at all: name and height come from the form, bold from the page
    // control, and the page between them adds nothing.
    EXPECT_EQ(first.buttons[1].font, kBold) << "from the page control, through the page";
    // Each part of a font is inherited separately: the page states only the name Arial, so height
    // 11 still comes from the form and bold from the page control.
    EXPECT_EQ(form.pageControl.pages[1].font, (forms::Font{"Arial", 11, {.bold = true}}));
    // ActivePage is written before the pages it can name, so the name can be resolved only once
    // the pages have been read.
    EXPECT_EQ(form.pageControl.activePage, 1u);
    EXPECT_EQ(form.icon.line, 13);
    EXPECT_EQ(first.picture.picture.line, 21);
}

TEST(Form1Layout, EachFaultIsOurErrorAtTheLineOfWhatIsWrong)
{
    const struct {
        const char* what;
        const char* with;
        const char* message;
    } cases[] = {
        {"TForm1 Form1", "TForm2 Form1", "line 1: Form1: describes a TForm2, not a TForm1"},
        {"Caption = \"T\"", "Caption = \"T", "line 2: a string does not end on its line"},
        {"Caption = \"T\"", "Captoin = \"T\"",
         "line 2: Form1.Captoin is not a property of a TForm1"},
        {"ClientWidth = 30", "ClientWidth = 3000000000",
         "line 5: Form1.ClientWidth is out of range"},
        {"ClientWidth = 30", "ClientWidth = -30", "line 5: Form1.ClientWidth is out of range"},
        {"Width = 3 Height = 4 TabOrder = 1", "Width = -3 Height = 4 TabOrder = 1",
         "line 22: Button28.Width is out of range"},
        {"bsSingle", "bsSizeable",
         "line 7: Form1: BorderStyle other than bsSingle is not supported"},
        {"biMinimize]", "biMinimize, biHelp]", "line 8: Form1: the help button is not supported"},
        {"biMinimize]", "biMinimize, biRestore]", "line 8: Form1: unknown border icon biRestore"},
        {"clBtnFace", "clWindow", "line 9: Form1: Color other than clBtnFace is not supported"},
        {"    Font.Name = \"MS Sans Serif\"\n", "", "line 1: Form1 has no Font.Name"},
        {"Font.Height = -11", "Font.Height = 11",
         "line 11: Form1: Font.Height must be a character height, given as a negative number"},
        {"Icon = \"MAINICON\"", "Icon = MAINICON", "line 13: Form1.Icon is not a string"},
        {"TPageControl Pages", "TPanel Pages", "line 14: Pages: a form holds a TPageControl only"},
        {"ActivePage = Second", "ActivePage = Third",
         "line 16: Pages: ActivePage names no page of it: Third"},
        {"[fsBold]", "[fsBold, fsShadow]", "line 17: Pages: unknown font style fsShadow"},
        {"TabOrder = 0\n        TTabSheet", "TabOrder = None\n        TTabSheet",
         "line 18: Pages.TabOrder is not an integer"},
        {"TTabSheet First", "TImage First", "line 19: First: a page control holds TTabSheets only"},
        {"TImage Cover1", "TLabel Cover1",
         "line 21: Cover1: a page holds one TImage and TButtons only"},
        {"Picture = \"COVER\" Stretch = True }\n            TButton",
         "Picture = \"COVER\" Stretch = False }\n            TButton",
         "line 21: Cover1: a picture is only shown stretched"},
        {"TabOrder = 1", "TabOrder = 0", "line 26: Button29: TabOrder 0 is Button28's already"},
        {"TabOrder = 1 OnClick = Button28Click", "TabOrder = 1",
         "line 22: Button28 has no OnClick"},
        {"OnClick = Button29Click", "OnClick = Button30Click",
         "line 27: Button29: TForm1 has no handler Button30Click"},
        {"Font.Style = [fsItalic]", "Font.Style = [fsItalic]\n Visible = True",
         "line 26: Button29.Visible is not a property of a TButton"},
        {"Caption = \"- 2 -\"", "", "line 30: Second has no Caption"},
        {"TImage Cover2", "TButton Cover2", "line 30: Second has no TImage"},
    };
    for (const auto& [what, with, message] : cases) {
        SCOPED_TRACE(message);
        try {
            // Only two handlers are offered, which is what makes Button30Click an unknown one. The
            // call must throw; if it returns, the failure is recorded and the next case still
            // runs.
            ReadForm1Layout(Replaced(kSmallForm, what, with), HandlersOf({"Button28", "Button29"}));
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            // The whole message is compared, so its wording and its line number are both fixed
            // here. The prefix is common to the cases and is left out of the table.
            EXPECT_EQ(error.Message(), std::string("Form description, ") + message);
        }
    }
}

} // namespace
