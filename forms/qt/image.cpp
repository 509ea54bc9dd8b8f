#include "forms/qt/image.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {

// A picture box is a picture to assistive technologies; a plain widget would be one
// more nameless filler. Asked only once they are in use.
QAccessibleInterface* PictureBoxInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String(TImage::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
}

} // namespace

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    [[maybe_unused]] static const bool installed =
        (QAccessible::installFactory(PictureBoxInterface), true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), picture_);
}
