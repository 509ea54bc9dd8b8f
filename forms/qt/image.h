#pragma once

#include <QPixmap>
#include <QWidget>

// The picture box: shows its picture stretched to fill the box exactly. It paints
// the picture it was given at every size, so boxes that are given the same picture
// share one decoded copy and keep no scaled copies of their own.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent);

    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const noexcept { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};
