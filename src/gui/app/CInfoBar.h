#pragma once
// The information bar below the toolbar: one line of large white text on a coloured band,
// showing the current report's title, with an optional picture at its right end.
#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QString>

namespace kestrel {

class CInfoBar : public QFrame {
    Q_OBJECT
public:
    explicit CInfoBar(QWidget* parent = nullptr);

    // Redraws only when the text changes.
    void SetText(const QString& text);
    QString Text() const { return text_; }
    // Redraws.
    void SetBackgroundColor(const QColor& color);
    QColor BackgroundColor() const { return background_; }
    QColor TextColor() const { return textColor_; }
    // Drawn at the right end, vertically centred; a null pixmap removes it.
    void SetBitmap(const QPixmap& bitmap);

    // The text's height wrapped at the bar's inner width, plus the bar's insets.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kBorder = 4;  // left and right borders

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRect() const;

    QString text_ = QStringLiteral("default");
    QColor background_;
    QColor textColor_ = Qt::white;
    QPixmap bitmap_;
};

}  // namespace kestrel
