/*
 * Shows the company's name, address, postcode and phone in a form and saves them with a check
 * against concurrent edits. The constructor reads the profile into read_ and fills the edits; OnOk
 * gathers the edits and hands them to SaveCompany together with read_. A saved profile is copied
 * to the application state, while a conflict reloads the form and leaves it open for another try.
 */
#include "gui/master/CCompanyDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/AppState.h"
#include "core/master/Company.h"
#include "core/master/MasterCommon.h"
#include "gui/master/CReportList.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::SetControlId;

CCompanyDlg::CCompanyDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("企业名称"));
    setProperty("dialogResource", 151);

    auto makeEdit = [this](int id) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        e->setMaxLength(255);
        e->setMinimumWidth(320);
        return e;
    };
    name_ = makeEdit(IdCompany);
    address_ = makeEdit(IdAddress);
    zip_ = makeEdit(IdZip);
    phone_ = makeEdit(IdPhone);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("企业名称："), name_);
    form->addRow(QStringLiteral("地址："), address_);
    form->addRow(QStringLiteral("邮编："), zip_);
    form->addRow(QStringLiteral("电话："), phone_);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(ok, IdOk);
    SetControlId(cancel, IdCancel);
    ok->setDefault(true);
    auto* box = new QDialogButtonBox(this);
    box->addButton(ok, QDialogButtonBox::AcceptRole);
    box->addButton(cancel, QDialogButtonBox::RejectRole);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 12);
    root->addLayout(form);
    root->addSpacing(6);
    root->addWidget(box);

    // OnOk is tied to the button itself, not to the box's accepted signal, and calls accept on its
    // own, so a conflict can keep the dialog open.
    connect(ok, &QPushButton::clicked, this, &CCompanyDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Read before the user can type: OnOk passes this copy to SaveCompany as the state the edits
    // started from.
    read_ = LoadCompany(*state_.database);
    Show(read_);
}

void CCompanyDlg::Show(const CompanyProfile& p) {
    name_->setText(ToQ(p.name));
    address_->setText(ToQ(p.address));
    zip_->setText(ToQ(p.zip));
    phone_->setText(ToQ(p.phone));
}

void CCompanyDlg::OnOk() {
    CompanyProfile p;
    p.name = ToUtf8(name_->text());
    p.address = ToUtf8(address_->text());
    p.zip = ToUtf8(zip_->text());
    p.phone = ToUtf8(phone_->text());
    CompanyProfile current;
    switch (SaveCompany(*state_.database, p, read_, &current)) {
        case CompanySave::Saved:
            // The application state changes after the save went through, so it does not run ahead
            // of the database.
            state_.company = p;
            break;
        case CompanySave::ChangedByOther:
            // Another user saved the profile meanwhile: the dialog shows it as it is now and
            // stays open, so nothing of theirs is overwritten unseen.
            read_ = current;
            // With read_ now equal to what the other user stored, a second press of the OK button
            // is compared with that version.
            state_.company = current;
            Show(current);
            ui::MessageService::Warn(this, ToQ(master::kChangedByOther));
            return;
        case CompanySave::Failed:
            break;
    }
    accept();
}

}  // namespace kestrel
