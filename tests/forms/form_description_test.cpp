/*
 * Tests the two layers beneath the form's layout: the parser that turns text into a tree of
 * components, and the reading of the font properties one component states. Well-formed text is
 * parsed and then asked for its values through typed accessors; malformed text and wrong questions
 * must raise FormDescriptionError. ErrorOf turns such a throw into its message, so tables of cases
 * can compare the exact wording and line.
 */
#include "forms/form_description.h"
#include "forms/stated_font.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using forms::Component;
using forms::FormDescriptionError;
using forms::ParseFormDescription;

namespace {

constexpr const char* kWindow = R"(# a window
TForm1 Form1 {
    Caption = "Tam \"blor\" \\ Кириллица " # trailing blank kept
    Font.Height = -11
    BorderIcons = [biSystemMenu, biMinimize]
    Font.Style = []
    Color = clBtnFace
    TPageControl Pages {
        Visible = True
        TTabSheet First { Caption = "- 1 -" }
        TTabSheet Second { TButton Deep { Left = 8 } }
    }
    Enabled = False
}
)";

// A description and the error it must raise.
struct TextCase {
    const char* text;
    // Given without the prefix "Form description, ", which the comparisons add.
    const char* message;
};

// The message of the FormDescriptionError that `read` throws.
std::string ErrorOf(const std::function<void()>& read)
{
    // Catches the reader's own error type only. Another exception passes through and fails the
    // test, and a read that succeeds returns a text that equals no expected message.
    try {
        read();
    } catch (const FormDescriptionError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(FormDescription, ReadsEveryKindOfValueAndKeepsTheTreeInOrder)
{
    const Component form = ParseFormDescription(kWindow);
    EXPECT_EQ(form.ClassName(), "TForm1");
    EXPECT_EQ(form.Name(), "Form1");
    // The escaped quotes and backslash are resolved, the blank before the closing quote is kept,
    // and the # after it starts a comment.
    EXPECT_EQ(form.Text("Caption"), "Tam \"blor\" \\ Кириллица ");
    EXPECT_EQ(form.Integer("Font.Height"), -11);
    EXPECT_EQ(form.Set("BorderIcons"), (forms::SymbolSet{"biSystemMenu", "biMinimize"}));
    // A set written as [] is present and empty, which differs from a property that is missing:
    // asking for that is an error.
    EXPECT_TRUE(form.Set("Font.Style").empty());
    EXPECT_EQ(form.SymbolName("Color"), "clBtnFace");
    // Enabled is written after the child component, so a component's properties need not all come
    // before its children.
    EXPECT_FALSE(form.Boolean("Enabled"));

    ASSERT_EQ(form.Children().size(), 1u);
    const Component& pages = form.Children()[0];
    EXPECT_TRUE(pages.Boolean("Visible"));
    ASSERT_EQ(pages.Children().size(), 2u);
    EXPECT_EQ(pages.Children()[0].Name(), "First");
    EXPECT_EQ(pages.Children()[1].Name(), "Second");

    // Find searches below the direct children: Deep lies inside Second, which lies inside Pages. A
    // name that is not in the tree gives null, not an error.
    const Component* deep = form.Find("Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->ClassName(), "TButton");
    EXPECT_EQ(deep->Integer("Left"), 8);
    EXPECT_EQ(deep->Line(), 11);
    EXPECT_EQ(form.Find("Nowhere"), nullptr);
}

TEST(FormDescription, AccessorsNameTheComponentAndTheLineOfWhatIsWrong)
{
    const Component form = ParseFormDescription(kWindow);
    const struct {
        void (*ask)(const Component&);
        const char* message;
    } cases[] = {
        {[](const Component& c) { c.Integer("Width"); }, "line 2: Form1 has no Width"},
        {[](const Component& c) { c.Integer("Caption"); },
         "line 3: Form1.Caption is not an integer"},
        {[](const Component& c) { c.Integer("Font.Height", -10); },
         "line 4: Form1.Font.Height is out of range"},
        {[](const Component& c) { c.Integer("Font.Height", -20, -12); },
         "line 4: Form1.Font.Height is out of range"},
        {[](const Component& c) { c.Text("Color"); }, "line 7: Form1.Color is not a string"},
        {[](const Component& c) { c.Set("Color"); }, "line 7: Form1.Color is not a set"},
        {[](const Component& c) { c.SymbolName("Font.Height"); },
         "line 4: Form1.Font.Height is not a symbol"},
        {[](const Component& c) { c.Boolean("Color"); },
         "line 7: Form1.Color is not True or False"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { c.ask(form); }), std::string("Form description, ") + c.message);
}

TEST(FormDescription, RejectsMalformedTextWithTheLineOfTheFault)
{
    const TextCase cases[] = {
        {"", "line 1: expected a component's class"},
        {"TForm1 {", "line 1: expected a component's name"},
        {"TForm1 Form1 Caption", "line 1: expected '{'"},
        {"TForm1 Form1 {\n", "line 2: expected a property or a component"},
        {"TForm1 Form1 {\n  A = \n}", "line 3: expected a value"},
        {"TForm1 Form1 {\n  A = \"open\n}", "line 2: a string does not end on its line"},
        {"TForm1 Form1 { A = \"open", "line 1: a string does not end on its line"},
        {"TForm1 Form1 { A = \"a\\n\" }", "line 1: a backslash in a string escapes only \" and \\"},
        {"TForm1 Form1 { A = 1\n A = 2 }", "line 2: Form1.A is given twice"},
        {"TForm1 Form1 { A = [x y] }", "line 1: expected ','"},
        {"TForm1 Form1 { A = [x, ] }", "line 1: expected a symbol in the set"},
        {"TForm1 Form1 { A = 99999999999999999999 }",
         "line 1: integer out of range: 99999999999999999999"},
        {"TForm1 Form1 { A = - }", "line 1: unexpected character '-'"},
        {"TForm1 Form1 { A = @ }", "line 1: unexpected character '@'"},
        {"TForm1 Form1 { }\nTForm1 Form2 { }",
         "line 2: text after the end of the top-level component"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { ParseFormDescription(c.text); }),
                  std::string("Form description, ") + c.message)
            << c.text;
}

TEST(StatedFont, LeavesToTheParentWhatTheComponentDoesNotState)
{
    const Component form =
        ParseFormDescription("TForm1 Form1 { Font.Name = \"MS Sans Serif\" Font.Height = -11\n"
                             "  TTabSheet Bold { Font.Style = [fsBold, fsUnderline] }\n"
                             "  TTabSheet Plain { } }");
    const forms::StatedFont own = forms::FontStatedBy(form);
    EXPECT_EQ(own.name, "MS Sans Serif");
    EXPECT_EQ(own.pixelHeight, 11);
    // The style is unset, not merely plain, which is how a parent's style can still apply.
    EXPECT_FALSE(own.style);

    const forms::StatedFont bold = forms::FontStatedBy(*form.Find("Bold"));
    // The flags are given by position: fsBold sets the first and fsUnderline the third.
    EXPECT_EQ(bold.style, (forms::FontStyle{true, false, true, false}));
    EXPECT_FALSE(bold.name || bold.pixelHeight);
    EXPECT_TRUE(forms::FontStatedBy(*form.Find("Plain")).Empty());
}

TEST(StatedFont, RejectsWhatNoLoaderDraws)
{
    // The value -4294967307 would become -11 if cut to 32 bits, a height that looks valid, so the
    // range must be checked before narrowing. The largest negative one passes the parser, unlike
    // the twenty-digit number above, and is refused only when read as a height.
    const TextCase cases[] = {
        {"TForm1 Form1 { Font.Height = 11 }",
         "line 1: Form1: Font.Height must be a character height, given as a negative number"},
        // Heights whose sign cannot be turned within an int, or that an int cannot hold.
        {"TForm1 Form1 { Font.Height = -2147483648 }", "line 1: Form1.Font.Height is out of range"},
        {"TForm1 Form1 { Font.Height = -4294967307 }", "line 1: Form1.Font.Height is out of range"},
        {"TForm1 Form1 { Font.Height = -9223372036854775808 }",
         "line 1: Form1.Font.Height is out of range"},
        {"TForm1 Form1 {\n Font.Style = [fsBold, fsShadow] }",
         "line 2: Form1: unknown font style fsShadow"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { forms::FontStatedBy(ParseFormDescription(c.text)); }),
                  std::string("Form description, ") + c.message)
            << c.text;
    // The last height that still works: turned positive, it is exactly the largest 32-bit int.
    EXPECT_EQ(
        forms::FontStatedBy(ParseFormDescription("TForm1 Form1 { Font.Height = -2147483647 }"))
            .pixelHeight,
        2147483647);
    // Require passes quietly when the symbol is the one asked for and throws when it is another.
    const Component form = ParseFormDescription("TForm1 Form1 { BorderStyle = bsSizeable }");
    EXPECT_NO_THROW(ParseFormDescription("TForm1 Form1 { BorderStyle = bsSingle }")
                        .Require("BorderStyle", "bsSingle"));
    EXPECT_THROW(form.Require("BorderStyle", "bsSingle"), FormDescriptionError);
}
