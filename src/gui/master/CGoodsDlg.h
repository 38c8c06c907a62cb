#pragma once
// The goods catalogue form (caption "货品资料"): searches, the goods list, the fields of one
// goods line with add, change and delete, the browse mode that hands the list to the report
// view, and the goods line's pictures. The database work is GoodsCatalog's and GoodsPictures';
// this class reads and fills the controls and shows the results.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/master/GoodsCatalog.h"
#include "gui/master/CPicture.h"
#include "gui/reports/ReportViewRef.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kestrel {

struct AppState;
class CDepotView;
class CPictureFrame;

class CGoodsDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 154 };
    enum ControlIds {
        IdSearchCategoryEdit = 1211,
        IdSearchCategory = 1212,
        IdSearchGoodsEdit = 1213,
        IdSearchGoods = 1214,
        IdShowAll = 1217,
        IdGoodsList = 1090,
        IdGroup = 1147,
        IdName = 1092,
        IdNumber = 1103,
        IdEntry = 1093,
        IdUnit = 1089,
        IdLimitUp = 1095,
        IdLimitDown = 1096,
        IdLocation = 1216,
        IdRemark = 1215,
        IdInPrice = 1226,
        IdOutPrice = 1227,
        IdAdd = 1099,
        IdChange = 1100,
        IdDelete = 1101,
        IdBrowse = 1264,
        IdStatus = 1102,
        IdPictureList = 1340,
        IdAddPicture = 1341,
        IdDeletePicture = 1342,
        IdPictureFrame = 1343,
        IdClose = 1,
    };

    CGoodsDlg(AppState& state, ReportViewRef view, std::function<void()> showReportView,
              QWidget* parent = nullptr);
    ~CGoodsDlg() override;

    // The relative path of the picture shown in the frame (empty when none).
    const QString& CurrentPicturePath() const { return currentPicturePath_; }
    const CPicture& CurrentPicture() const { return picture_; }

    // Handlers, bound to the controls' signals.
    void OnSearchCategory();
    void OnSearchGoods();
    void OnShowAll();
    void OnSelectGoods();
    void OnAdd();
    void OnChange();
    void OnDelete();
    void OnBrowse();
    void OnAddPicture();
    void OnDeletePicture();
    void OnSelectPicture();
    void OnClickPictureFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A barcode entered (typed or scanned) that other goods already have: a warning (once until
    // the field changes), since a scan of it will then ask which goods is meant.
    void CheckBarcode();

private:
    void BuildControls();
    void ConnectControls();
    void FillList(GoodsCatalog::Search kind, const std::string& text);
    void AppendListRow(const GoodsRow& row);
    void SetListCells(int row, const std::vector<std::string>& cells, int count);
    int SelectedGoodsRow() const;
    int SelectedPictureRow() const;
    GoodsFields ReadFields() const;
    void ShowFields(const GoodsFields& fields);
    void SetStatus(const std::string& text);
    void FillPictureList(long goodsId);
    void ClearPicture();
    void ShowPicture(const QString& fullPath);
    QString PictureRoot() const;

    AppState& state_;
    ReportViewRef view_;
    std::function<void()> showReportView_;
    GoodsCatalog catalog_;
    GoodsPictures pictures_;

    QLineEdit* searchCategoryEdit_ = nullptr;
    QLineEdit* searchGoodsEdit_ = nullptr;
    QPushButton* searchCategoryButton_ = nullptr;
    QPushButton* searchGoodsButton_ = nullptr;
    QPushButton* showAllButton_ = nullptr;
    QTableWidget* goodsList_ = nullptr;
    QLineEdit* groupEdit_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* numberEdit_ = nullptr;
    QLineEdit* entryEdit_ = nullptr;
    QString barcodeWarned_;  // the code warned of, while the field holds it
    QLineEdit* unitEdit_ = nullptr;
    QLineEdit* limitUpEdit_ = nullptr;
    QLineEdit* limitDownEdit_ = nullptr;
    QLineEdit* locationEdit_ = nullptr;
    QLineEdit* remarkEdit_ = nullptr;
    QLineEdit* inPriceEdit_ = nullptr;
    QLineEdit* outPriceEdit_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* changeButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QLineEdit* statusEdit_ = nullptr;
    QTableWidget* pictureList_ = nullptr;
    QPushButton* addPictureButton_ = nullptr;
    QPushButton* deletePictureButton_ = nullptr;
    CPictureFrame* pictureFrame_ = nullptr;

    CPicture picture_;
    QString currentPicturePath_;
    // A click whose press already changed the selection has been handled.
    bool goodsClickHandled_ = false;
    // Each list row's goods line as it was read (the list's cells show it rounded), found by the
    // index its first cell keeps in kReadRowRole: a change is checked against it.
    std::vector<GoodsFields> readRows_;
    bool pictureClickHandled_ = false;
};

}  // namespace kestrel
