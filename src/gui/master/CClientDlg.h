#pragma once
// The trading partners form (往来客户资料): suppliers and customers, their search, add, change
// and delete, and the browse mode that lists them in the report view. Modeless; several may be
// open at once.
#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

#include "core/master/Partners.h"
#include "gui/reports/PrintModeMark.h"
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

class CClientDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        IDC_SUPPLIER = 1036,
        IDC_CUSTOMER = 1037,
        IDC_LIST = 1038,
        IDC_NAME = 1039,  // 1039 to 1055: the seventeen edits, in this order
        IDC_CONTACT = 1040,
        IDC_DUTY = 1041,
        IDC_PHONE1 = 1042,
        IDC_PHONE2 = 1043,
        IDC_MOBILE1 = 1044,
        IDC_MOBILE2 = 1045,
        IDC_FAX = 1046,
        IDC_CALL = 1047,
        IDC_ZIP = 1048,
        IDC_ADDRESS = 1049,
        IDC_SITE = 1050,
        IDC_EMAIL1 = 1051,
        IDC_EMAIL2 = 1052,
        IDC_BANK = 1053,
        IDC_ACCOUNT = 1054,
        IDC_TAX = 1055,
        IDC_ADD = 1056,
        IDC_CHANGE = 1057,
        IDC_DELETE = 1058,
        IDC_STATUS = 1059,
        IDC_BROWSE = 1060,
        IDC_PRINT = 1061,
        IDC_PREVIEW = 1062,
        IDC_HINT = 1063,
        IDC_SEARCH_FIELD = 1234,
        IDC_SEARCH_TEXT = 1235,
        IDC_SEARCH = 1236,
        IDC_CLOSE = 1,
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
    // Print (1061) or preview (1062) of the partner card: the report view is made the right
    // pane (and emptied) when it was not, then gets request 1235 with the first parameter 1 for
    // preview, 0 for print, and this form as the second (the view prints CardValues()).
    void OnPrint(bool preview);
    // The form that sent a partner card print request, from the request's second parameter.
    static CClientDlg* FromRequestParameter(long param2) {
        return reinterpret_cast<CClientDlg*>(param2);
    }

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
    ReportViewRef view_;  // the report view shown now (the main window replaces it)
    std::function<void()> showReportView_;
    PrintModeMark printModeAtOpening_;
    bool madeViewForPrinting_ = false;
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

// Makes the report view answer the partner list request (1234): all suppliers (first parameter
// 0) or customers (non-zero), title "客户清单"/"供应商清单", print mode 2. Report views made
// later (the main window makes a new one when the right-hand pane comes back from the chart
// view) answer it as well, on the database of the last state installed.
void InstallPartnerListReport(CDepotView& view, AppState& state);

}  // namespace kestrel
