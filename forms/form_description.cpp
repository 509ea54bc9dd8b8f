/*
 * Parses the description text into a tree of components and gives checked access to their
 * properties. The Lexer cuts the text into tokens stamped with their line; the Parser holds one
 * token ahead and descends recursively, adding each property and child to the component it is
 * building. Values are checked in two stages: the parser settles what kind a value is, and the
 * typed getters later check that the reader asked for that kind. Errors from both stages leave
 * through Fail, so their messages carry a line.
 */
#include "forms/form_description.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace forms {
namespace {

[[noreturn]] void Fail(int line, const std::string& what)
{
    throw FormDescriptionError(line, what);
}

enum class TokenKind { Name, Integer, String, Punctuation, End };

struct Token {
    TokenKind kind;
    std::string text; // a string's text without quotes and escapes
    int line;
};

bool IsNameStart(char c)
{
    // Where char is signed, the bytes of UTF-8 text beyond ASCII are negative, and passing those
    // to isalpha is undefined; the cast prevents that.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

// The dot counts as part of a name, so Font.Style is one token and the parser needs no notion of
// grouped properties.
bool IsNamePart(char c)
{
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.';
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // Decides the token's kind by its first character. At the end of the text it returns End, and
    // does so again however often it is called, so reading ahead past the last brace does no harm.
    Token Next()
    {
        SkipBlanksAndComments();
        if (position_ == text_.size())
            return {TokenKind::End, {}, line_};
        const char c = text_[position_];
        if (c == '"')
            return ReadString();
        if (IsNameStart(c))
            return {TokenKind::Name, std::string(TakeWhile(IsNamePart)), line_};
        // A minus starts an integer only when a digit follows; alone it is an unexpected
        // character.
        if (IsDigit(c) ||
            (c == '-' && position_ + 1 < text_.size() && IsDigit(text_[position_ + 1]))) {
            // Steps over the sign or the first digit, so that TakeWhile needs to accept digits
            // only. For -11, `start` stays at the minus and the token's text is the whole "-11".
            const std::size_t start = position_++;
            TakeWhile(IsDigit);
            return {TokenKind::Integer, std::string(text_.substr(start, position_ - start)), line_};
        }
        if (std::string_view("{}[]=,").find(c) != std::string_view::npos) {
            ++position_;
            return {TokenKind::Punctuation, std::string(1, c), line_};
        }
        Fail(line_, std::string("unexpected character '") + c + "'");
    }

private:
    void SkipBlanksAndComments()
    {
        while (position_ < text_.size()) {
            const char c = text_[position_];
            if (c == '\n')
                ++line_;
            // A comment is skipped up to its newline but not over it, so the next turn of the loop
            // counts that line. A comment that ends the text has no newline, and min turns npos
            // into the text's size.
            if (c == '#')
                position_ = std::min(text_.find('\n', position_), text_.size());
            else if (std::isspace(static_cast<unsigned char>(c)))
                ++position_;
            else
                return;
        }
    }

    std::string_view TakeWhile(bool (*test)(char))
    {
        const std::size_t start = position_;
        while (position_ < text_.size() && test(text_[position_]))
            ++position_;
        return text_.substr(start, position_ - start);
    }

    Token ReadString()
    {
        std::string value;
        ++position_; // the opening quote
        // An escaped quote does not end the string, because the backslash branch consumes it
        // before this condition sees it. In the text a\"b the value becomes a"b. A newline fails
        // at once, so a forgotten quote is reported on its own line.
        while (position_ < text_.size() && text_[position_] != '"') {
            char c = text_[position_++];
            if (c == '\n')
                Fail(line_, "a string does not end on its line");
            if (c == '\\') {
                if (position_ == text_.size() ||
                    (text_[position_] != '"' && text_[position_] != '\\'))
                    Fail(line_, "a backslash in a string escapes only \" and \\");
                c = text_[position_++];
            }
            value += c;
        }
        if (position_ == text_.size())
            Fail(line_, "a string does not end on its line");
        ++position_; // the closing quote
        return {TokenKind::String, std::move(value), line_};
    }

    std::string_view text_;
    std::size_t position_ = 0;
    int line_ = 1;
};

class Parser {
public:
    // Reading the first token here relies on lexer_ being declared before token_, since members
    // are initialized in the order of declaration.
    explicit Parser(std::string_view text) : lexer_(text), token_(lexer_.Next()) {}

    Component ParseDocument()
    {
        Component top = ParseComponent(ExpectName("a component's class"));
        if (token_.kind != TokenKind::End)
            Fail(token_.line, "text after the end of the top-level component");
        return top;
    }

private:
    // Hands over the current token and reads the next one, so an error in the following token is
    // thrown from here, before the caller uses the one it took.
    Token Take()
    {
        Token taken = std::move(token_);
        token_ = lexer_.Next();
        return taken;
    }

    bool AtPunctuation(char c) const
    {
        return token_.kind == TokenKind::Punctuation && token_.text[0] == c;
    }

    void Expect(char c)
    {
        if (!AtPunctuation(c))
            Fail(token_.line, std::string("expected '") + c + "'");
        Take();
    }

    Token ExpectName(const char* what)
    {
        if (token_.kind != TokenKind::Name)
            Fail(token_.line, std::string("expected ") + what);
        return Take();
    }

    // Expects the class to be taken already and the current token to be the component's name;
    // leaves the token after the closing brace as the current one.
    Component ParseComponent(Token className)
    {
        Component component(std::move(className.text), ExpectName("a component's name").text,
                            className.line);
        Expect('{');
        while (!AtPunctuation('}')) {
            // Properties and children both begin with a name, and only the next token tells them
            // apart: "Left =" is a property, while in "TButton Button1" the name is the child's
            // class. If the text ends before the brace, ExpectName fails, so the loop cannot run
            // on.
            Token name = ExpectName("a property or a component");
            if (AtPunctuation('=')) {
                Take();
                // Checked before the value is parsed and added, which keeps property names unique
                // within a component, so PropertyNamed has one match at most.
                if (component.Has(name.text))
                    Fail(name.line, component.Name() + "." + name.text + " is given twice");
                component.Add(Property{name.text, ParseValue(), name.line});
            } else {
                component.Add(ParseComponent(std::move(name)));
            }
        }
        Take();
        return component;
    }

    PropertyValue ParseValue()
    {
        if (AtPunctuation('['))
            return ParseSet();
        switch (token_.kind) {
        case TokenKind::Integer:
            return ParseInteger(Take());
        case TokenKind::String:
            return Take().text;
        case TokenKind::Name:
            return Symbol{Take().text};
        default:
            Fail(token_.line, "expected a value");
        }
    }

    // The lexer passes only digits with an optional minus, so what fails here is a number beyond
    // 64 bits. The narrower range of int is checked later, in Component::Integer.
    static std::int64_t ParseInteger(const Token& token)
    {
        std::int64_t value = 0;
        const char* end = token.text.data() + token.text.size();
        const auto [stop, error] = std::from_chars(token.text.data(), end, value);
        if (error != std::errc() || stop != end)
            Fail(token.line, "integer out of range: " + token.text);
        return value;
    }

    SymbolSet ParseSet()
    {
        Take();
        SymbolSet members;
        while (!AtPunctuation(']')) {
            // A comma is demanded before every member but the first, so [] is an empty set and [a,
            // b] has two, while [a,] fails because a name must follow the comma. Repeated members
            // are kept.
            if (!members.empty())
                Expect(',');
            members.push_back(ExpectName("a symbol in the set").text);
        }
        Take();
        return members;
    }

    Lexer lexer_;
    Token token_;
};

} // namespace

Component::Component(std::string className, std::string name, int line)
    : className_(std::move(className)), name_(std::move(name)), line_(line)
{
}

// The pointer refers into properties_, so adding a property to the component can invalidate it.
const Property* Component::PropertyNamed(std::string_view property) const noexcept
{
    const auto found = std::ranges::find(properties_, property, &Property::name);
    return found == properties_.end() ? nullptr : &*found;
}

bool Component::Has(std::string_view property) const noexcept
{
    return PropertyNamed(property) != nullptr;
}

int Component::LineOf(std::string_view property) const noexcept
{
    const Property* found = PropertyNamed(property);
    return found == nullptr ? line_ : found->line;
}

const Property& Component::Get(std::string_view property) const
{
    const Property* found = PropertyNamed(property);
    if (found == nullptr)
        Fail(line_, name_ + " has no " + std::string(property));
    return *found;
}

// Fails at the component's line when the property is missing, but at the property's own line when
// its value is of another kind. No conversion is made: a quoted "8" is not an integer.
template <typename T> const T& Component::Get(std::string_view property, const char* kind) const
{
    const Property& found = Get(property);
    const T* value = std::get_if<T>(&found.value);
    if (value == nullptr)
        Fail(found.line, name_ + "." + found.name + " is not " + kind);
    return *value;
}

int Component::Integer(std::string_view property, int lowest, int highest) const
{
    // The comparison is made in 64 bits, before the value is narrowed, so 3000000000 is rejected
    // instead of wrapping round to a negative int.
    const std::int64_t value = Get<std::int64_t>(property, "an integer");
    if (value < lowest || value > highest)
        Reject(property, name_ + "." + std::string(property) + " is out of range");
    return int(value);
}

const std::string& Component::Text(std::string_view property) const
{
    return Get<std::string>(property, "a string");
}

const std::string& Component::SymbolName(std::string_view property) const
{
    return Get<Symbol>(property, "a symbol").name;
}

const SymbolSet& Component::Set(std::string_view property) const
{
    return Get<SymbolSet>(property, "a set");
}

bool Component::Boolean(std::string_view property) const
{
    const std::string& value = SymbolName(property);
    // The match is exact: true in lower case is rejected, and so is "True" in quotes, which is a
    // string and fails in SymbolName.
    if (value != "True" && value != "False")
        Reject(property, name_ + "." + std::string(property) + " is not True or False");
    return value == "True";
}

void Component::Reject(const std::string& what) const
{
    Fail(line_, name_ + ": " + what);
}

void Component::Reject(std::string_view property, const std::string& what) const
{
    Fail(LineOf(property), what);
}

void Component::Require(std::string_view property, std::string_view supported) const
{
    // The property must be stated; SymbolName throws when it is missing, so there is no default.
    if (SymbolName(property) != supported)
        Reject(property, name_ + ": " + std::string(property) + " other than " +
                             std::string(supported) + " is not supported");
}

const Component* Component::Find(std::string_view name) const noexcept
{
    if (name_ == name)
        return this;
    // Searches depth first: a child's whole subtree comes before the next child, which decides the
    // result when two components share a name.
    for (const Component& child : children_)
        if (const Component* found = child.Find(name))
            return found;
    return nullptr;
}

void Component::Add(Property property)
{
    properties_.push_back(std::move(property));
}

void Component::Add(Component child)
{
    children_.push_back(std::move(child));
}

Component ParseFormDescription(std::string_view text)
{
    // The tokens and the tree copy their text into strings, so the component returned does not
    // depend on `text` staying alive.
    return Parser(text).ParseDocument();
}

} // namespace forms
