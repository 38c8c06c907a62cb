#pragma once
// The report-style list of the master-data forms: grid lines, full-row selection, draggable
// headers, single selection, fixed column widths and alignments, and the two small icons of
// the list (the second marks the row last clicked).
#include <QIcon>
#include <QStringList>
#include <QTableWidget>
#include <string>
#include <vector>

namespace kestrel {

// The two list icons: 0 every row, 1 the row last clicked.
QIcon MasterListIcon(int which);

QString ToQ(const std::string& s);
std::string ToUtf8(const QString& s);

class CReportList : public QTableWidget {
    Q_OBJECT
public:
    explicit CReportList(int controlId, QWidget* parent = nullptr);

    // Shows the two list icons in column 0 of every row.
    void SetIconsShown(bool shown) { iconsShown_ = shown; }

    void AddColumn(const QString& heading, Qt::Alignment align, int width);
    // Removes every row; nothing is selected afterwards.
    void Clear();
    // Removes a row; nothing is selected afterwards (no other row takes the removed one's
    // selection, so that a form's fields and its selection never describe different records).
    void RemoveRow(int row);
    // Nothing selected, no current row.
    void Deselect();
    int AppendRow(const QStringList& cells);
    void InsertRowAt(int row, const QStringList& cells);
    void SetRowTexts(int row, const QStringList& cells);
    void SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    // Column texts of every row, as UTF-8.
    std::vector<std::string> ColumnTexts(int column) const;
    // The selected row, or -1.
    int SelectedRow() const;
    // Gives row the second icon and every other row the first.
    void MarkRow(int row);

Q_SIGNALS:
    // The user clicked a row or moved to it with the keyboard.
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    std::vector<Qt::Alignment> alignments_;
    bool iconsShown_ = false;
    bool keyNavigation_ = false;
};

}  // namespace kestrel
