#include "app/file_list_view.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

#include "app/controls.h"
#include "app/message_box.h"
#include "app/platform_texts.h"
#include "filelist/path_helpers.h"

namespace quillet {
namespace {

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
        filters << QStringLiteral("%1 (%2)").arg(Q(pair.description), DialogPatterns(pair.patterns));
    }
    return filters;
}

FileListView::FileListView(FileList& list, QListWidget* listBox, QLabel* status, QWidget* owner)
    : list_(list), listBox_(listBox), status_(status), owner_(owner) {}

void FileListView::RefreshListBox() {
    if (!listBox_) return;
    listBox_->setUpdatesEnabled(false);
    listBox_->clear();
    // Every row is as wide as the fixed horizontal extent, which is what the
    // horizontal scroll bar then covers.
    const QSize rowSize(kListHorizontalExtent, listBox_->fontMetrics().height() + 2);
    for (const std::u16string& path : list_.Entries()) {
        auto* item = new QListWidgetItem(Q(path));
        item->setSizeHint(rowSize);
        listBox_->addItem(item);
    }
    listBox_->clearSelection();
    listBox_->setUpdatesEnabled(true);
}

void FileListView::ShowAddResult(int count) {
    if (!status_) return;
    if (count <= 0) {
        status_->setText(QStringLiteral("没有新增文件（已在列表中，或不是支持的类型）"));
        return;
    }
    const std::u16string text =
        FormatText(u"已添加 %d 个文件，列表共 %d 个", {count, static_cast<long long>(list_.Size())});
    status_->setText(Q(text));
}

void FileListView::AddAndReport(const std::vector<std::u16string>& batch) {
    const int count = list_.AddPaths(batch);
    RefreshListBox();
    ShowAddResult(count);
}

void FileListView::AddFilesDialog() {
    const QStringList filters = OpenFileFilters();
    QString selected = filters.front();
    const QStringList names = QFileDialog::getOpenFileNames(owner_, QStringLiteral("选择要转换的文件"), QString(),
                                                            filters.join(QStringLiteral(";;")), &selected,
                                                            QFileDialog::HideNameFilterDetails);
    if (names.isEmpty()) return;
    AddAndReport(ToPaths(names));
}

void FileListView::AddFolderDialog() {
    const QString folder = QFileDialog::getExistingDirectory(
        owner_, QStringLiteral("选择文件夹（只取其中可转换的文件）"), QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return;
    std::vector<std::u16string> batch;
    ScanFolder(folder.toStdU16String(), batch);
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
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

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
}

void FileListView::ClearList() {
    list_.Clear();
    RefreshListBox();
}

void FileListView::MoveSelected(MoveDirection direction) {
    const std::vector<int> rows = SelectedRows();
    if (list_.Empty() || rows.empty()) return;
    const std::vector<int> selectAfter = list_.MoveSelected(direction, rows);
    RefreshListBox();
    SelectRows(selectAfter);
}

}  // namespace quillet
