/*
 * Connects the file list with the list box and the status line. The FileList is the authority and
 * the list box a copy of it: an operation reads the selected rows, changes the list, rebuilds the
 * rows and then restores a selection, in that order, because rebuilding clears it. Additions from
 * both dialogs meet in AddAndReport. The text of the last addition is remembered so that its total
 * can be kept up to date after later changes.
 */
#include "app/file_list_view.h"

#include <QFileDialog>
#include <QLabel>

#include <algorithm>

#include "app/file_list_box.h"
#include "app/message_box.h"
#include "app/platform_texts.h"
#include "filelist/path_helpers.h"

namespace quillet {
namespace {

// One entry of the dialog's type list; DialogPatterns turns the semicolons into the spaces that Qt
// expects.
struct FilterPair {
    std::u16string_view description;
    std::u16string_view patterns;  // separated by ';'
};

// RTF and text files have filters of their own besides "Word文件", so that
// they can be found without the Word documents around them.
constexpr FilterPair kFilters[] = {
    {u"支持的文件", u"*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.doc;*.docx;*.rtf;*.txt;*.ppt;*.pptx;*.pdf"},
    {u"图片文件", u"*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff"},
    {u"Word文件", u"*.doc;*.docx;*.rtf;*.txt"},
    {u"RTF文件", u"*.rtf"},
    {u"文本文件", u"*.txt"},
    {u"PPT文件", u"*.ppt;*.pptx"},
    {u"PDF文件", u"*.pdf"},
    {u"所有文件", kAllFilesPattern},
};

QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

// Each pattern in its lower- and upper-case form, separated by spaces: a
// native dialog may match case-sensitively, and IMG_01.JPG must show too.
QString DialogPatterns(std::u16string_view patterns) {
    QStringList result;
    for (const QString& pattern : Q(patterns).split(u';')) {
        result << pattern;
        const QString upper = pattern.toUpper();
        // "*.jpg" becomes "*.jpg *.JPG"; a pattern without letters equals its upper-case form and
        // is listed once.
        if (upper != pattern) result << upper;
    }
    return result.join(u' ');
}

std::vector<std::u16string> ToPaths(const QStringList& names) {
    std::vector<std::u16string> paths;
    paths.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) paths.push_back(name.toStdU16String());
    return paths;
}

}  // namespace

QStringList OpenFileFilters() {
    QStringList filters;
    for (const FilterPair& pair : kFilters) {
        // The two-argument form fills both places in one pass, so a percent sign in a text is not
        // taken for a placeholder. Qt reads the patterns from the brackets.
        filters << QStringLiteral("%1 (%2)").arg(Q(pair.description), DialogPatterns(pair.patterns));
    }
    return filters;
}

FileListView::FileListView(FileList& list, FileListBox* listBox, QLabel* status, QWidget* owner)
    : list_(list), listBox_(listBox), status_(status), owner_(owner) {}

void FileListView::RefreshListBox() {
    if (listBox_) listBox_->SetRows(list_.Entries());
}

// `count` is the number of files really added; the total comes from the list, so the list must be
// changed before this is called.
void FileListView::ShowAddResult(int count) {
    if (!status_) return;
    if (count <= 0) {
        status_->setText(QStringLiteral("没有新增文件（已在列表中，或不是支持的类型）"));
        // Forgetting the text keeps RefreshCount from bringing back an older result.
        addResultText_.clear();
        return;
    }
    const std::u16string text =
        FormatText(u"已添加 %d 个文件，列表共 %d 个", {count, static_cast<long long>(list_.Size())});
    addResultText_ = Q(text);
    addResultCount_ = count;
    status_->setText(addResultText_);
}

// Updates the total only while the status line still shows the last addition, so a progress line
// or another message is not overwritten. After adding 3 files for a total of 10 and removing 2,
// the line still says 3 added but now 8 in the list.
void FileListView::RefreshCount() {
    if (!status_ || addResultText_.isEmpty() || status_->text() != addResultText_) return;
    ShowAddResult(addResultCount_);
}

void FileListView::AddAndReport(const std::vector<std::u16string>& batch) {
    const int count = list_.AddPaths(batch);
    RefreshListBox();
    ShowAddResult(count);
}

void FileListView::AddFilesDialog() {
    const QStringList filters = OpenFileFilters();
    QString selected = filters.front();
    // The double semicolon is Qt's separator between filters. `selected` makes the first one, with
    // the supported types, the initial choice.
    const QStringList names = QFileDialog::getOpenFileNames(owner_, QStringLiteral("选择要转换的文件"), QString(),
                                                            filters.join(QStringLiteral(";;")), &selected,
                                                            QFileDialog::HideNameFilterDetails);
    // Cancelling gives an empty list and leaves the status line as it was.
    if (names.isEmpty()) return;
    AddAndReport(ToPaths(names));
}

void FileListView::AddFolderDialog() {
    const QString folder = QFileDialog::getExistingDirectory(
        owner_, QStringLiteral("选择文件夹（只取其中可转换的文件）"), QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return;
    std::vector<std::u16string> batch;
    ScanFolder(folder.toStdU16String(), batch);
    // A folder without usable files gets a message box; files that are merely in the list already
    // are reported in the status line by AddAndReport.
    if (batch.empty()) {
        ShowMessage(owner_, QMessageBox::Information, QStringLiteral("提示"),
                    QStringLiteral("该文件夹中没有可转换的文件。"));
        return;
    }
    AddAndReport(batch);
}

std::vector<int> FileListView::SelectedRows() const {
    std::vector<int> rows;
    if (!listBox_) return rows;
    for (const QModelIndex& index : listBox_->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    // Qt reports the selection in no fixed row order, while the list operations get ascending rows
    // without repeats.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Adds to the current selection, so it is called right after a refresh, when nothing is selected.
// Rows that do not exist are skipped.
void FileListView::SelectRows(const std::vector<int>& rows) {
    for (int row : rows) {
        if (QListWidgetItem* item = listBox_->item(row)) item->setSelected(true);
    }
}

void FileListView::RemoveSelected() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    list_.RemoveSelected(rows);
    RefreshListBox();
    RefreshCount();
}

void FileListView::ClearList() {
    list_.Clear();
    RefreshListBox();
    RefreshCount();
}

void FileListView::MoveSelected(MoveDirection direction) {
    const std::vector<int> rows = SelectedRows();
    if (list_.Empty() || rows.empty()) return;
    // The result holds the rows where the moved entries now stand; the old numbers no longer fit
    // after the move.
    const std::vector<int> selectAfter = list_.MoveSelected(direction, rows);
    RefreshListBox();
    SelectRows(selectAfter);
    RefreshCount();
    if (selectAfter.empty()) return;
    // The moved rows lead when they go up, trail when they go down.
    const bool upwards = direction == MoveDirection::Up || direction == MoveDirection::Top;
    // Scrolling to the leading row keeps the edge in view towards which the user is moving the
    // block.
    listBox_->scrollToItem(listBox_->item(upwards ? selectAfter.front() : selectAfter.back()));
}

// `entries` must be separate from the list's own storage, as the list is emptied before they are
// read.
void FileListView::Reorder(const std::vector<std::u16string>& entries) {
    // The entries are the list's own, so none is dropped as a repeat.
    list_.Clear();
    for (const std::u16string& entry : entries) list_.AppendRestored(entry);
}

// Moves the rows as one block in front of `before`, a position counted in the old order. With A B
// C D E, rows 0 and 2 and before 4, the unmoved rows ahead are B D, the block is A C and the rest
// is E, giving B D A C E.
void FileListView::MoveRowsBefore(const std::vector<int>& rows, int before) {
    const std::vector<std::u16string>& entries = list_.Entries();
    const int count = static_cast<int>(entries.size());
    // One flag per row makes repeated numbers harmless and keeps the block in list order, whatever
    // the order of `rows`.
    std::vector<bool> moving(entries.size(), false);
    for (int row : rows) {
        if (row >= 0 && row < count) moving[static_cast<std::size_t>(row)] = true;
    }
    // Unmoved rows ahead of the drop place, the moved rows in their order,
    // then the other unmoved rows.
    std::vector<std::u16string> reordered;
    std::vector<std::u16string> moved;
    std::vector<std::u16string> after;
    for (int row = 0; row < count; ++row) {
        const std::u16string& entry = entries[static_cast<std::size_t>(row)];
        if (moving[static_cast<std::size_t>(row)]) {
            moved.push_back(entry);
        } else if (row < before) {
            reordered.push_back(entry);
        } else {
            after.push_back(entry);
        }
    }
    // No valid row was given, so the list and the selection stay untouched.
    if (moved.empty()) return;
    // The block starts after the unmoved rows ahead of it, which is 2 in the example and not 4,
    // because moved rows from above the drop place no longer count.
    const int first = static_cast<int>(reordered.size());
    reordered.insert(reordered.end(), moved.begin(), moved.end());
    reordered.insert(reordered.end(), after.begin(), after.end());
    // The strings were copied into `reordered` above, so clearing the list cannot lose them.
    // `entries` must not be used after this call.
    Reorder(reordered);
    RefreshListBox();
    std::vector<int> selectAfter;
    // The block is contiguous, so its new rows follow from `first`: 2 and 3 in the example.
    for (int i = 0; i < static_cast<int>(moved.size()); ++i) selectAfter.push_back(first + i);
    SelectRows(selectAfter);
    listBox_->scrollToItem(listBox_->item(first));
}

}  // namespace quillet
