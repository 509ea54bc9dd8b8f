#include "forms/qt/form_widgets.h"

#include "forms/form1_start.h"
#include "forms/form_description.h"
#include "forms/placement.h"
#include "forms/qt/image.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using forms::ResourceReference;

QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

QString ResourcePath(std::string_view name)
{
    return QStringLiteral(":/") + ToQString(std::string(forms::kFormResourceType)) +
           QLatin1Char('/') + QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The Windows font is rarely on a Linux desktop; Liberation Sans, built to Arial's
// metrics, is the closest that every distribution carries. Naming the installed family
// itself spares the font database a search for fallbacks at start-up.
QString FontFamily(const std::string& name)
{
    QString family = ToQString(name);
    if (family == QStringLiteral("MS Sans Serif") && !QFontDatabase::hasFamily(family))
        return QStringLiteral("Liberation Sans");
    return family;
}

Qt::WindowFlags WindowFlags(const forms::BorderIcons& icons)
{
    // Customised hints become the window's Motif hints, which is what makes window
    // managers leave out the buttons the form does not list.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons.systemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons.maximize)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// The palette's role for each of the form's system colours, in their order.
constexpr QPalette::ColorRole kColourRoles[] = {QPalette::Button};

QPalette::ColorRole ColourRole(forms::SystemColour colour)
{
    return forms::ForSystemColour(kColourRoles, colour);
}

QRect Geometry(const forms::Bounds& bounds)
{
    return {bounds.left, bounds.top, bounds.width, bounds.height};
}

// The carried pictures have no file name to tell their format by. Naming it spares Qt
// from loading every image plugin at start-up to find one that reads them.
constexpr const char* kPictureFormat = "JPEG";
constexpr const char* kIconFormat = "PNG";

// The icon is a folder of one picture per size, so that title bars and task switchers
// each take the size they show.
QIcon Icon(const ResourceReference& icon)
{
    QIcon sizes;
    const QDir folder(ResourcePath(icon.name));
    for (const QString& size : folder.entryList(QDir::Files))
        sizes.addPixmap(QPixmap(folder.filePath(size), kIconFormat));
    return sizes;
}

// The window's frame is known once the window manager has framed it, which is by the
// time the window is first exposed: a frame that does not lie wholly inside the work
// area of its screen then moves just enough to, so no button ends under a panel.
class KeepInsideWorkArea : public QObject {
public:
    explicit KeepInsideWorkArea(QWidget& form) : QObject(&form), form_(form)
    {
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWindow* window = form_.windowHandle();
        if (watched == &form_ && event->type() == QEvent::Show && window != nullptr)
            window->installEventFilter(this);
        else if (watched == window && event->type() == QEvent::Expose && window->isExposed()) {
            Place();
            deleteLater(); // only where it opens: the user may move it anywhere after
        }
        return false;
    }

private:
    void Place()
    {
        const QRect frame = form_.frameGeometry();
        const QRect area = form_.screen()->availableGeometry();
        const forms::Bounds placed =
            forms::KeptInside({frame.x(), frame.y(), frame.width(), frame.height()},
                              {area.x(), area.y(), area.width(), area.height()});
        if (placed.left != frame.x() || placed.top != frame.y())
            form_.move(placed.left, placed.top);
    }

    QWidget& form_;
};

// Left/Up and Right/Down on a button go to the previous and the next button of its
// page in the tab order, wrapping, as on Windows: Qt's own buttons take only Left and
// Right, and walk on through the whole window's focus chain.
class ArrowKeysWalkButtons : public QObject {
public:
    explicit ArrowKeysWalkButtons(QWidget& page) : QObject(&page) {}

    void Add(QPushButton& button)
    {
        buttons_.push_back(&button);
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        int step = 0;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            step = -1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            step = 1;
            break;
        default:
            return false;
        }
        const auto count = std::ptrdiff_t(buttons_.size());
        const auto at = std::ranges::find(buttons_, watched) - buttons_.begin();
        buttons_[std::size_t((at + step + count) % count)]->setFocus(
            step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    std::vector<QPushButton*> buttons_;
};

class FormBuilder {
public:
    FormBuilder(QWidget& form, const forms::Handlers& handlers, const forms::Dispatch& dispatch)
        : form_(form), handlers_(handlers), dispatch_(dispatch)
    {
    }

    void Build(const forms::FormLayout& layout)
    {
        form_.setObjectName(ToQString(layout.name));
        form_.setWindowTitle(ToQString(layout.caption));
        form_.setWindowFlags(WindowFlags(layout.borderIcons));
        form_.setWindowIcon(Icon(layout.icon));
        form_.setBackgroundRole(ColourRole(layout.colour));
        form_.setFont(FontOf(layout.font));
        // A fixed size is what window managers take as "not resizable"; move() places
        // the frame, as the form's position means.
        form_.setFixedSize(layout.clientWidth, layout.clientHeight);
        form_.move(layout.left, layout.top);
        new KeepInsideWorkArea(form_);
        AddPageControl(layout.pageControl);
    }

private:
    void AddPageControl(const forms::PageControlLayout& layout)
    {
        auto* pages = new QTabWidget(&form_);
        pages->setGeometry(Geometry(layout.bounds));
        pages->setObjectName(ToQString(layout.name));
        pages->setFont(FontOf(layout.font));
        for (const forms::PageLayout& page : layout.pages)
            AddPage(*pages, page);
        pages->setCurrentIndex(int(layout.activePage));
    }

    void AddPage(QTabWidget& pages, const forms::PageLayout& layout)
    {
        auto* page = new QWidget;
        pages.addTab(page, ToQString(layout.caption));
        page->setObjectName(ToQString(layout.name));
        page->setFont(FontOf(layout.font));
        AddPicture(*page, layout.picture);
        auto* arrowKeys = new ArrowKeysWalkButtons(*page);
        QWidget* previous = nullptr;
        for (const forms::ButtonLayout& button : layout.buttons) {
            QPushButton* added = AddButton(*page, button);
            arrowKeys->Add(*added);
            if (previous != nullptr)
                QWidget::setTabOrder(previous, added);
            previous = added;
        }
    }

    void AddPicture(QWidget& page, const forms::PictureLayout& layout)
    {
        auto* image = new TImage(&page);
        image->SetPicture(Picture(layout.picture));
        image->setGeometry(Geometry(layout.bounds));
        image->setObjectName(ToQString(layout.name));
        image->setAccessibleName(ToQString(layout.title));
    }

    QPushButton* AddButton(QWidget& page, const forms::ButtonLayout& layout)
    {
        auto* button = new QPushButton(ToQString(layout.caption), &page);
        button->setAutoDefault(false);
        QObject::connect(
            button, &QPushButton::clicked, &form_,
            [dispatch = dispatch_, handler = handlers_.at(layout.handler)] { dispatch(handler); });
        button->setGeometry(Geometry(layout.bounds));
        button->setObjectName(ToQString(layout.name));
        button->setFont(FontOf(layout.font));
        return button;
    }

    // Decoded once per name, so every box that shows it shares the one copy.
    const QPixmap& Picture(const ResourceReference& picture)
    {
        auto found = pictures_.find(picture.name);
        if (found == pictures_.end()) {
            QPixmap decoded(ResourcePath(picture.name), kPictureFormat);
            if (decoded.isNull())
                throw forms::FormDescriptionError(
                    picture.line, "the executable carries no picture " + picture.name);
            found = pictures_.emplace(picture.name, std::move(decoded)).first;
        }
        return found->second;
    }

    // Made once per font, so the font database is asked once for each family.
    const QFont& FontOf(const forms::Font& font)
    {
        auto found = fonts_.find(font);
        if (found == fonts_.end()) {
            QFont made;
            made.setFamily(FontFamily(font.name));
            made.setPixelSize(font.pixelHeight);
            made.setBold(font.style.bold);
            made.setItalic(font.style.italic);
            made.setUnderline(font.style.underline);
            made.setStrikeOut(font.style.strikeOut);
            found = fonts_.emplace(font, made).first;
        }
        return found->second;
    }

    QWidget& form_;
    const forms::Handlers& handlers_;
    const forms::Dispatch& dispatch_;
    std::map<std::string, QPixmap> pictures_;
    std::map<forms::Font, QFont> fonts_;
};

} // namespace

void BuildForm(QWidget& form, const forms::FormLayout& layout, const forms::Handlers& handlers,
               const forms::Dispatch& dispatch)
{
    FormBuilder(form, handlers, dispatch).Build(layout);
}
