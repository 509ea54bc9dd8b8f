/*
 * Turns the description resource carried for a form's class into live Qt widgets on that form.
 * LoadFormDescription finds the resource through the meta-object, parses it and passes the root
 * component to a FormBuilder. The builder sets up the window first, then walks the component tree
 * depth first, so a widget's whole subtree exists before its next sibling is made. Buttons are
 * bound to slots looked up by name on the form. Qt parents own the widgets, while the builder and
 * its picture cache last only for the one load.
 */
#include "forms/qt/form_loader.h"

#include "app/application.h"
#include "forms/form_description.h"
#include "forms/qt/image.h"
#include "forms/stated_font.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QMetaMethod>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

using forms::Component;

QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

QString ResourcePath(const std::string& name)
{
    return QStringLiteral(":/form/") + ToQString(name);
}

// The Windows font is rarely on a Linux desktop; Liberation Sans, built to Arial's
// metrics, is the closest that every distribution carries. Naming the installed family
// itself spares the font database a search for fallbacks at start-up.
QString FontFamily(const std::string& name)
{
    const QString family = ToQString(name);
    if (family == QStringLiteral("MS Sans Serif") && !QFontDatabase::hasFamily(family))
        return QStringLiteral("Liberation Sans");
    return family;
}

// Only what the component states is set, so the rest comes from its parent.
void ApplyFont(QWidget& widget, const Component& component)
{
    // A fresh QFont records which attributes were set on it, and setFont takes the unrecorded ones
    // from the parent. Setting an unstated attribute here, even to its default, would cut that
    // inheritance.
    const forms::StatedFont stated = forms::FontStatedBy(component);
    if (stated.Empty())
        return;
    QFont font;
    if (stated.name)
        font.setFamily(FontFamily(*stated.name));
    if (stated.pixelHeight)
        font.setPixelSize(*stated.pixelHeight);
    if (stated.style) {
        font.setBold(stated.style->bold);
        font.setItalic(stated.style->italic);
        font.setUnderline(stated.style->underline);
        font.setStrikeOut(stated.style->strikeOut);
    }
    widget.setFont(font);
}

Qt::WindowFlags WindowFlags(const Component& form)
{
    static const std::map<std::string, Qt::WindowFlags> kBorderIcons{
        {"biSystemMenu", Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint},
        {"biMinimize", Qt::WindowMinimizeButtonHint},
        {"biMaximize", Qt::WindowMaximizeButtonHint},
        {"biHelp", Qt::WindowContextHelpButtonHint},
    };
    // Customised hints become the window's Motif hints, which is what makes window
    // managers leave out the buttons the form does not list.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    for (const std::string& icon : form.Set("BorderIcons")) {
        // The code relies on Reject not returning, since found is dereferenced right after. A set
        // of biSystemMenu and biMinimize yields a title bar with close and minimise buttons and no
        // maximise button.
        const auto found = kBorderIcons.find(icon);
        if (found == kBorderIcons.end())
            form.Reject("unknown border icon " + icon);
        flags |= found->second;
    }
    return flags;
}

// The carried pictures have no file name to tell their format by. Naming it spares Qt
// from loading every image plugin at start-up to find one that reads them.
constexpr const char* kPictureFormat = "JPEG";
constexpr const char* kIconFormat = "PNG";

class FormBuilder {
public:
    explicit FormBuilder(QWidget& form) : form_(form) {}

    void Build(const Component& description)
    {
        // The resource was picked by the class name in capitals, so this compares the exact
        // spelling, before anything on the form is changed.
        if (description.ClassName() != form_.metaObject()->className())
            description.Reject("describes a " + description.ClassName() + ", not a " +
                               form_.metaObject()->className());
        form_.setObjectName(ToQString(description.Name()));
        form_.setWindowTitle(ToQString(description.Text("Caption")));
        // Changing the flags hides a window that is already visible, so the form is to be built
        // before it is first shown.
        form_.setWindowFlags(WindowFlags(description));
        form_.setWindowIcon(QIcon(QPixmap(ResourcePath(description.Text("Icon")), kIconFormat)));
        description.Require("Color", "clBtnFace");
        form_.setBackgroundRole(QPalette::Button);
        ApplyFont(form_, description);
        // A fixed size is what window managers take as "not resizable"; move() places
        // the frame, as the form's position means.
        description.Require("BorderStyle", "bsSingle");
        form_.setFixedSize(int(description.Integer("ClientWidth")),
                           int(description.Integer("ClientHeight")));
        form_.move(int(description.Integer("Left")), int(description.Integer("Top")));
        AddChildren(form_, description);
    }

private:
    void AddChildren(QWidget& parent, const Component& description)
    {
        // Children may be listed in a different order from their TabOrder. Values 2, 0, 1 are
        // sorted to 0, 1, 2 and linked as 0 to 1, then 1 to 2. Children without a TabOrder are
        // left out of the linking, and with fewer than two entries the loop does nothing.
        std::vector<std::pair<std::int64_t, QWidget*>> focusOrder;
        for (const Component& child : description.Children()) {
            QWidget& widget = Create(parent, child);
            if (child.Has("TabOrder"))
                focusOrder.emplace_back(child.Integer("TabOrder"), &widget);
        }
        // Compares the numbers alone. The sort is not stable, so equal TabOrder values would end
        // up in no defined order.
        std::ranges::sort(focusOrder, {}, &std::pair<std::int64_t, QWidget*>::first);
        for (std::size_t i = 1; i < focusOrder.size(); ++i)
            QWidget::setTabOrder(focusOrder[i - 1].second, focusOrder[i].second);
    }

    QWidget& Create(QWidget& parent, const Component& description)
    {
        QWidget& widget = CreateOfClass(parent, description);
        widget.setObjectName(ToQString(description.Name()));
        ApplyFont(widget, description);
        AddChildren(widget, description);
        // Has to follow AddChildren: the active page is looked up by objectName, which each page
        // gets in its own Create call.
        if (auto* pages = qobject_cast<QTabWidget*>(&widget))
            ActivatePage(*pages, description);
        return widget;
    }

    QWidget& CreateOfClass(QWidget& parent, const Component& description)
    {
        const std::string& className = description.ClassName();
        // Returns before the geometry is set, because a tab widget sizes its pages itself.
        if (className == "TTabSheet")
            return CreatePage(parent, description);
        QWidget* widget = nullptr;
        if (className == "TPageControl")
            widget = new QTabWidget(&parent);
        else if (className == "TImage")
            widget = CreateImage(parent, description);
        else if (className == "TButton")
            widget = CreateButton(parent, description);
        else
            description.Reject("unknown component class " + className);
        widget->setGeometry(int(description.Integer("Left")), int(description.Integer("Top")),
                            int(description.Integer("Width")), int(description.Integer("Height")));
        return *widget;
    }

    static QWidget& CreatePage(QWidget& parent, const Component& description)
    {
        auto* pages = qobject_cast<QTabWidget*>(&parent);
        if (pages == nullptr)
            description.Reject("a TTabSheet belongs on a TPageControl");
        // Created without a parent because addTab reparents it, which hands ownership to the tab
        // widget.
        auto* page = new QWidget;
        pages->addTab(page, ToQString(description.Text("Caption")));
        return *page;
    }

    static void ActivatePage(QTabWidget& pages, const Component& description)
    {
        const std::string& name = description.SymbolName("ActivePage");
        // findChild searches all levels, so the name could match a widget inside a page. indexOf
        // gives -1 for anything that is not itself a page.
        auto* page = pages.findChild<QWidget*>(ToQString(name));
        if (page == nullptr || pages.indexOf(page) < 0)
            description.Reject("has no page " + name);
        pages.setCurrentWidget(page);
    }

    TImage* CreateImage(QWidget& parent, const Component& description)
    {
        // TImage has no unstretched mode, so the description has to ask for stretching.
        description.Require("Stretch", "True");
        auto* image = new TImage(&parent);
        image->SetPicture(Picture(description));
        return image;
    }

    // Decoded once per name, so every box that shows it shares the one copy.
    const QPixmap& Picture(const Component& description)
    {
        // The returned reference points into the map, whose nodes do not move when others are
        // added. It is good for as long as the builder lives; TImage keeps its own QPixmap, which
        // shares the pixel data.
        const std::string& name = description.Text("Picture");
        auto found = pictures_.find(name);
        if (found == pictures_.end()) {
            QPixmap picture(ResourcePath(name), kPictureFormat);
            // A null pixmap means the resource is absent or could not be decoded. It is checked
            // before the insertion, so a failure does not enter the cache.
            if (picture.isNull())
                description.Reject("the executable carries no picture " + name);
            found = pictures_.emplace(name, std::move(picture)).first;
        }
        return found->second;
    }

    QPushButton* CreateButton(QWidget& parent, const Component& description)
    {
        auto* button = new QPushButton(ToQString(description.Text("Caption")), &parent);
        button->setAutoDefault(false);
        const std::string handler = description.SymbolName("OnClick");
        // Slots are looked up by signature, so a handler Button1Click is sought as
        // "Button1Click()" and one that takes parameters does not match. A missing handler thus
        // shows while the form loads, not at the first click.
        const int index = form_.metaObject()->indexOfSlot((handler + "()").c_str());
        if (index < 0)
            description.Reject(std::string(form_.metaObject()->className()) + " has no handler " +
                               handler);
        const QMetaMethod method = form_.metaObject()->method(index);
        QWidget* form = &form_;
        // The lambda outlives the builder, so it captures the form pointer and the method by
        // value. With the form as context object, the connection ends when the form is destroyed.
        QObject::connect(button, &QPushButton::clicked, form, [form, method] {
            // A direct connection runs the slot inside the callable given to Dispatch, instead of
            // queueing it to run after that callable has returned.
            Application->Dispatch([&] { method.invoke(form, Qt::DirectConnection); });
        });
        return button;
    }

    QWidget& form_;
    std::map<std::string, QPixmap> pictures_;
};

} // namespace

void LoadFormDescription(QWidget& form)
{
    // During construction metaObject() answers for the class whose constructor is running, so a
    // call from a base class constructor would look for the base's description.
    const QString name = QString::fromLatin1(form.metaObject()->className()).toUpper();
    QFile file(ResourcePath(name.toStdString()));
    if (!file.open(QIODevice::ReadOnly))
        throw forms::FormDescriptionError("The executable carries no form description " +
                                          name.toStdString());
    // The parser gets a view into this buffer, which therefore stays alive until the build is
    // done.
    const QByteArray text = file.readAll();
    FormBuilder(form).Build(
        forms::ParseFormDescription(std::string_view(text.data(), text.size())));
}
