#pragma once
// Pieces shared by the dialogs that build their reports themselves (the comprehensive query,
// the purchaser/seller reports, the voucher and batch lookup): date pickers that start at today,
// and the default button that follows the row being edited.
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "core/data/DateTime.h"
#include "core/reports/QueryConditions.h"
#include "core/reports/RequestChecks.h"

namespace kestrel {

namespace ui {
class SearchableChoice;
}

// The goods of a category into a goods list typed into by name, pinyin, code or barcode.
void FillGoodsChoice(ui::SearchableChoice& list, const GoodsChoices& goods,
                     const std::string& category);

QDateEdit* MakeTodayPicker(int id, QWidget* parent);

// The period last asked in a query dialog during this run: every dialog with dates opens with
// it, so that a question about last year needs the dates typed once (a new run starts from
// today). RememberPeriod keeps the dates of a request that was made.
void OpenAtLastPeriod(QDateEdit* start, QDateEdit* end);
void RememberPeriod(const QDateEdit* start, const QDateEdit* end);
// Chooses the item of that text, as a dialog reopens with its last choice; a list that no
// longer holds it (or an empty text) keeps its own first choice.
void SelectText(QComboBox* list, const QString& text);

// The fields of a dialog a refused request points at.
struct RequestFields {
    QWidget* start = nullptr;
    QWidget* end = nullptr;
    QWidget* low = nullptr;
    QWidget* high = nullptr;
    QWidget* voucher = nullptr;
    QWidget* batch = nullptr;
    QWidget* partner = nullptr;
    QWidget* goods = nullptr;
};
// Whether the dialog refuses the request (CheckDialogRequest): then the message has been shown
// and the field it is about has the focus. A request that passes has its period remembered.
bool RefusedRequest(QWidget* dialog, const ReportRequest& request, const RequestFields& fields);

// The stock-in / stock-out choice at the top of such a dialog: a group box holding the two
// radio buttons side by side, stock-in checked.
struct DirectionChoice {
    QGroupBox* box = nullptr;
    QRadioButton* stockIn = nullptr;
    QRadioButton* stockOut = nullptr;
};
DirectionChoice MakeDirectionChoice(const QString& inText, int inId, const QString& outText,
                                    int outId, QWidget* parent);
DateTime DateOf(const QDateEdit* picker);

// When one of the watched widgets gets the focus, button becomes the default button of its
// dialog, so that Enter runs the action of the row in use.
class DefaultButtonFollower : public QObject {
public:
    DefaultButtonFollower(QPushButton* button, const std::vector<QWidget*>& watched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* button_;
};

}  // namespace kestrel
