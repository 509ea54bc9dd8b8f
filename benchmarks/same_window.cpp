// The yardstick of the program's start-up: its window as it first shows, written
// straight on Qt Widgets with nothing of the program's in it (no form description, no
// catalogue, no documents). The same frame, caption and icon, the tab widget with its
// three captions, and the first page with the cover stretched as the program stretches
// it and the nine buttons in the form's font.
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

namespace {

struct Button {
    int left, top, width;
    const char* caption;
};

constexpr Button kFirstPage[] = {
    {8, 16, 297, "Глоссарий к МСФО (приложение)"},
    {8, 56, 297, "МСФО для малого и среднего бизнеса"},
    {8, 96, 297, "МСФО для МСБ"},
    {8, 136, 297, "НСФО 2"},
    {320, 256, 217, "Первичные документы"},
    {8, 176, 297, "Пример уч.политики по МСФО для МСБ (общая часть)"},
    {8, 216, 297, "Пример уч.политики по МСФО для МСБ (орг.часть)"},
    {320, 216, 217, "Рабочий план счетов"},
    {8, 256, 297, "Пример уч.политика по МСФО для МСБ (Метод.раздел)"},
};

class Cover : public QWidget {
public:
    explicit Cover(QWidget* parent) : QWidget(parent), picture_(":/COVER", "JPEG")
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), picture_);
    }

private:
    QPixmap picture_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget form;
    form.setWindowTitle(QStringLiteral("Tamblor"));
    form.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMinimizeButtonHint);
    QIcon icon;
    for (const char* size : {"16", "32", "48"})
        icon.addPixmap(QPixmap(QStringLiteral(":/MAINICON/") + QLatin1String(size), "PNG"));
    form.setWindowIcon(icon);
    form.setBackgroundRole(QPalette::Button);
    QFont regular(QStringLiteral("Liberation Sans"));
    regular.setPixelSize(11);
    regular.setBold(false); // stated, so that the page does not take the tabs' bold face
    form.setFont(regular);
    form.setFixedSize(582, 356);
    form.move(156, 287);

    auto* pages = new QTabWidget(&form);
    pages->setGeometry(8, 8, 569, 337);
    QFont bold = regular;
    bold.setBold(true);
    pages->setFont(bold);
    auto* page = new QWidget;
    pages->addTab(page, QStringLiteral("- 1 -"));
    page->setFont(regular);
    pages->addTab(new QWidget, QStringLiteral("Бланки финотчетов"));
    pages->addTab(new QWidget, QStringLiteral("Документы по трансформации баланса"));
    (new Cover(page))->setGeometry(400, 8, 137, 193);
    for (const Button& button : kFirstPage) {
        auto* made = new QPushButton(QString::fromUtf8(button.caption), page);
        made->setAutoDefault(false);
        made->setGeometry(button.left, button.top, button.width, 25);
    }
    form.show();
    return application.exec();
}
