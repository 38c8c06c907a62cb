/*
 * Builds a small fixed-size dialog with the program's icon, name, version and purpose, and one
 * button that closes it. The constructor does all the work: it makes the widgets as children of
 * the dialog, which deletes them, then nests them in rows and columns.
 */
#include "gui/app/CAboutDlg.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/app/ResourcePaths.h"
#include "gui/ui/ControlId.h"

namespace kestrel {

using ui::SetControlId;

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于 Kestrel"));
    setProperty("dialogId", static_cast<int>(IdDialog));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    const QIcon programIcon = ProgramIcon();
    // Without an icon the label stays empty and the dialog still opens.
    if (!programIcon.isNull())
        icon->setPixmap(programIcon.pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* product = new QLabel(QStringLiteral("Kestrel"), this);
    QFont big = product->font();
    // Relative to the label's own size, so 10 points become 18.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    product->setFont(big);
    SetControlId(product, IdProduct);
    auto* version = new QLabel(QStringLiteral("版本 6.00"), this);
    SetControlId(version, IdVersion);
    auto* text =
        new QLabel(QStringLiteral("进销存管理软件：入库、出库、库存、往来账和报表。"), this);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    SetControlId(ok, IdOk);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(product);
    texts->addWidget(version);
    texts->addSpacing(6);
    texts->addWidget(text);
    // Takes up spare height, keeping the texts at the top beside a taller icon.
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kestrel
