#pragma once
// The goods catalogue's database work, shared by the goods form and kestrel-admin: searches,
// add (with the goods id counter), change (stock lines follow a new category or name in the
// same transaction), delete (refused while stock remains), and the goods lines' picture
// entries. Plain C++, UTF-8 texts; every result is the text the form shows on its status line.
#include <optional>
#include <string>
#include <vector>

#include "core/common/ReportFormat.h"
#include "core/master/MasterCommon.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

// The fields of one goods line as the form edits them.
struct GoodsFields {
    std::string group;     // 所属分类
    std::string name;      // 货品名称
    std::string number;    // 货品编码
    std::string entry;     // 货品条码
    std::string unit;      // 计量单位
    double limitup = 0;    // 库存上限
    double limitdown = 0;  // 库存下限
    std::string location;  // 摆放货架
    std::string remark;    // 备注
    double inprice = 0;    // 入库价
    double outprice = 0;   // 出库价

    bool operator==(const GoodsFields&) const = default;
};

struct GoodsRow {
    GoodsFields fields;
    long goodsId = 0;
};

// The key a goods line is found by.
struct GoodsKey {
    std::string group, name;
    // The row as the form read it: a change is refused when the row holds anything else now
    // (another user changed it meanwhile). None: the row is changed as it stands.
    std::optional<GoodsFields> asRead = std::nullopt;
};

struct GoodsResult {
    bool ok = false;
    std::string text;  // the status text: success or the failure of the first step that failed
    long goodsId = 0;  // Add: the id given to the new line (0 when it was not added)
    // Change refused because another user changed the row since the form read it: the row as
    // it is now, for the form to show.
    std::optional<GoodsRow> current;
};

// Status texts.
namespace goodstext {
inline constexpr const char* kGroupRequired = "所属分类必须填写！";
inline constexpr const char* kNameRequired = "货品名称必须填写！";
inline constexpr const char* kLimits = "上限必须大于下限！";
inline constexpr const char* kGroupChars = "分类名称不能含有',\",[,]等符号！";
inline constexpr const char* kNameChars = "货品名称不能含有',\",[,]等符号！";
inline constexpr const char* kCounterOpen = "无法打开货品ID表，添加失败！";
inline constexpr const char* kCounterSave = "无法更新货品ID！添加失败！";
inline constexpr const char* kAddFailed = "添加失败！";
inline constexpr const char* kDuplicate = "请不要重复添加同一种货品！";
inline constexpr const char* kNewRowFailed = "增加新记录失败！";
inline constexpr const char* kAddFieldFailed = "不允许保存段内容，添加失败！";
inline constexpr const char* kAdded = "添加成功！";
inline constexpr const char* kNotSelected = "您还没有选择一个项目！";
inline constexpr const char* kChangeFailed = "修改失败！";
inline constexpr const char* kChangeNotFound = "未找到指定的记录，修改失败！";
inline constexpr const char* kChangeFieldFailed = "不允许保存段内容，修改失败！";
inline constexpr const char* kChangeSaveFailed = "记录无法更新，修改失败！";
inline constexpr const char* kNewKeyHasStock = "新货品已经有库存量，不能进行修改！";
inline constexpr const char* kStockFieldFailed = "库存货品段不允许编辑，修改失败！";
// A goods with stock on a server database whose schema predates the record of moved stock.
inline constexpr const char* kMovesNeedUpgrade = "数据库需要升级后才能修改有库存货品的类别或名称！";
inline constexpr const char* kChanged = "修改成功！";
inline constexpr const char* kChangedByOther = master::kChangedByOther;
inline constexpr const char* kHasStock = "必须先清空该货品库存，才能删除其资料！";
inline constexpr const char* kDeleteFailed = "删除失败！";
inline constexpr const char* kDeleteNotFound = "没有找到要删除的记录！";
inline constexpr const char* kDeleted = "删除成功！";
inline constexpr const char* kListTitle = "货品资料清单";
inline constexpr int kListPrintMode = 24;
}  // namespace goodstext

// "条码 6901234567890 已被货品 饮料 / 可口可乐 使用" (the first user named, "等 N 种" after it when
// there are more).
std::string BarcodeInUseText(const std::string& barcode, const std::vector<GoodsRow>& users);

// The list's number formats are the reports' (FormatFixed, core/common/ReportFormat.h).
// The twelve cells of a goods list row: category, name, code, barcode, unit, upper and lower
// limit (quantity format), in and out price (price format), shelf, remark, goods id ("%ld").
std::vector<std::string> GoodsListCells(const GoodsRow& row, int quantityDecimals,
                                        int priceDecimals);

// Any of ' " [ ] in the text.
bool HasForbiddenCharacter(const std::string& text);
// Checks 1 to 5 of add and change in their order: the first failing text, or empty.
std::string CheckGoodsFields(const GoodsFields& fields);

// A counter or id column read at full width, whatever older files hold there (a 2-byte or
// 4-byte integer, a real, decimal text); null reads as 0.
long ReadWideInteger(class CADORecordset& rows, const std::string& column);

// The goods ids taken by the added rows of one import batch. The batch is one write transaction
// that holds the write lock from its first write on, so no other program takes an id in between:
// the batch's first added row takes its id from the counter as any row does, the rows after it
// count on from there, and the counter is written once, before the batch commits.
struct GoodsIdRun {
    bool open = false;  // a row of the batch has taken its id from the counter
    long next = 0;      // the id the next row takes
    long stored = 0;    // the counter as the batch has written it so far
};

class GoodsCatalog {
public:
    enum class Search { ByCategory, ByName, All };

    explicit GoodsCatalog(CADODataBase& database) : db_(database) {}

    // The goods whose category (or name) contains the text as plain text, or all goods, in the
    // list's order. False when the query cannot be run (rows then empty).
    bool Find(Search kind, const std::string& text, std::vector<GoodsRow>& rows);

    // run: the ids of the import batch the row is added in (none: the row takes its id from
    // the counter and writes it, as a form's row does).
    GoodsResult Add(const GoodsFields& fields, GoodsIdRun* run = nullptr);
    // Before the batch commits: writes the counter past the ids the run took and closes the run.
    // False (failure set) when the counter cannot be written; the batch must then be rolled back.
    bool FinishIdRun(GoodsIdRun& run, std::string& failure);
    // selected: the key of the list row being changed (columns 0 and 1), or none.
    GoodsResult Change(const GoodsFields& fields, const std::optional<GoodsKey>& selected);
    // Delete's checks before the question: the failing text, or empty.
    static std::string CheckDelete(const GoodsFields& fields, bool rowSelected);
    // Deletes the goods line named by (group, name), refused while it has stock lines.
    GoodsResult Delete(const GoodsKey& key);

    // The goods lines (id, category, name) whose barcode is exactly this one, in category and
    // name order; false when they cannot be read. A barcode may be shared (a scan then offers
    // the choice), but the goods form warns of it and an import refuses it.
    bool FindBarcodeUsers(const std::string& barcode, std::vector<GoodsRow>& users);

    // The next goods id the counter would give (0 when there is no counter row yet; for tests
    // and tools).
    std::optional<long> PeekGoodsIdCounter();

private:
    bool TakeGoodsId(long& id, std::string& failure);
    bool HighestGoodsId(long& next);
    CADODataBase& db_;
};

// Picture entries of goods lines (table goodsimage).
struct PictureEntry {
    long no = 0;
    std::string path;  // relative to the picture root folder
};

namespace picturetext {
inline constexpr const char* kSelectGoods = "请先从左侧列表中选择一条货品记录！";
inline constexpr const char* kNoRoot = "请先设置图片主路径！";
inline constexpr const char* kOutsideRoot = "图片不在图片主目录下，无法保存！";
inline constexpr const char* kNoTable = "产品图片表还未建立，请先升级数据库！";
inline constexpr const char* kSaveFailed = "图片路径无法保存！";
inline constexpr const char* kAskDelete = "您是否确认要删除这张图片的路径？";
inline constexpr const char* kNotFound = "没有找到要删除的记录！";
inline constexpr const char* kMissingFile = "图片不存在，无法打开！";
}  // namespace picturetext

// The picture root folder as a directory prefix: with exactly one trailing '/', or empty.
std::string PictureRootPrefix(const std::string& root);
// The path of a chosen file relative to the picture root: the full path (made lexically
// normal) with the root removed once at its start, case kept. None when the file is not below
// the root or the root is empty.
std::optional<std::string> RelativePicturePath(const std::string& root,
                                               const std::string& fullPath);
// The full path of a stored entry: the root followed by the relative path. Entries that older
// files hold with '\' separators are found under '/' when the stored form does not exist.
std::string FullPicturePath(const std::string& root, const std::string& relative);

class GoodsPictures {
public:
    enum class AddOutcome { Added, NoTable, SaveFailed };

    GoodsPictures(CADODataBase& database, CADOXCatalog* catalog)
        : db_(database), catalog_(catalog) {}

    // The entries of a goods id in stored order; empty when the table is missing.
    std::vector<PictureEntry> List(long goodsId);
    AddOutcome Add(long goodsId, const std::string& relativePath, long& no);
    enum class DeleteOutcome { Deleted, NotFound, QueryFailed, DeleteFailed };
    DeleteOutcome Delete(long no);

private:
    bool TableExists();
    CADODataBase& db_;
    CADOXCatalog* catalog_;
};

}  // namespace kestrel
