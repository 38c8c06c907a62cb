#pragma once
// The trading partners form (往来客户资料): suppliers and customers, their search, add, change
// and delete, and the browse mode that lists them in the report view. Modeless; several may be
// open at once.
#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

#include "core/master/Partners.h"
#include "gui/print/PrintableSource.h"
#include "gui/reports/ReportViewRef.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kestrel {

struct AppState;
class CDepotView;
class CReportList;

class CClientDlg : public QDialog, public PrintableSource {
    Q_OBJECT
public:
    enum ControlIds {
        IdSupplier = 1036,
        IdCustomer = 1037,
        IdList = 1038,
        IdName = 1039,  // 1039 to 1055: the seventeen edits, in this order
        IdContact = 1040,
        IdDuty = 1041,
        IdPhone1 = 1042,
        IdPhone2 = 1043,
        IdMobile1 = 1044,
        IdMobile2 = 1045,
        IdFax = 1046,
        IdCall = 1047,
        IdZip = 1048,
        IdAddress = 1049,
        IdSite = 1050,
        IdEmail1 = 1051,
        IdEmail2 = 1052,
        IdBank = 1053,
        IdAccount = 1054,
        IdTax = 1055,
        IdAdd = 1056,
        IdChange = 1057,
        IdDelete = 1058,
        IdStatus = 1059,
        IdBrowse = 1060,
        IdPrint = 1061,
        IdPreview = 1062,
        IdHint = 1063,
        IdSearchField = 1234,
        IdSearchText = 1235,
        IdSearch = 1236,
        IdClose = 1,
    };

    CClientDlg(AppState& state, ReportViewRef view, std::function<void()> showReportView,
               QWidget* parent = nullptr);
    ~CClientDlg() override;

    PartnerType Type() const;
    // The seventeen partner values as the edits held when they were last read: what a partner
    // card prints.
    const Partner& CardValues() const { return card_; }
    QString StatusText() const;

    // Actions of the buttons.
    void OnTypeChanged();
    void OnSearch();
    void OnListRowChosen(int row);
    void OnAdd();
    void OnChange();
    void OnDelete();
    void OnBrowse();
    void OnClose();
    // Print (1061) or preview (1062) of the partner card where the form is; the report view and
    // the pane of the main window stay as they are.
    void OnPrint(bool preview);
    // Printed (the buttons above, and the main window's commands while the form is the source):
    // the card of the edits as they are now.
    PrintJob SourcePrintJob() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ReadEdits();
    void ShowEdits(const Partner& p);
    void ClearEdits();
    void Fill(const std::vector<Partner>& partners);
    void SetStatus(const std::string& text);
    static QStringList Cells(const Partner& p);

    AppState& state_;
    ReportViewRef view_;  // the main window's report view, for the browse list
    std::function<void()> showReportView_;
    Partner card_;

    QRadioButton* supplier_ = nullptr;
    QRadioButton* customer_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    CReportList* list_ = nullptr;
    // Edits by partner column (index as in PartnerColumns()).
    std::array<QLineEdit*, kPartnerFieldCount> edits_{};
    QLineEdit* status_ = nullptr;
    QPlainTextEdit* hint_ = nullptr;
};

// Makes the report view answer the partner list request: all suppliers (first parameter
// 0) or customers (non-zero), title "客户清单"/"供应商清单", print mode 2. Report views made
// later (the main window makes a new one when the right-hand pane comes back from the chart
// view) answer it as well, on the database of the last state installed.
void InstallPartnerListReport(CDepotView& view, AppState& state);

}  // namespace kestrel
