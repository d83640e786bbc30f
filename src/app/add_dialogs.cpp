/*
 * Runs Qt's file and folder choosers and hands their answers back as UTF-16 strings. The file
 * chooser takes its filter list from kFilters, whose entries OpenFileFilters turns into Qt's
 * "description (patterns)" form with the help of DialogPatterns. A cancelled chooser gives an
 * empty Qt result, which becomes an empty vector or nullopt. Chosen paths are passed on unchecked.
 */
#include "app/add_dialogs.h"

#include <QFileDialog>

#include "window/platform_texts.h"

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
        // "*.jpg;*.png" becomes "*.jpg *.JPG *.png *.PNG"; a mixed form such as "*.Jpg" is not
        // added. The comparison keeps a pattern without lower-case letters from being listed
        // twice.
        if (upper != pattern) result << upper;
    }
    return result.join(u' ');
}

}  // namespace

QStringList OpenFileFilters() {
    QStringList filters;
    for (const FilterPair& pair : kFilters) {
        // Qt takes the patterns from the parentheses and splits them at spaces, hence the joining
        // above.
        filters << QStringLiteral("%1 (%2)").arg(Q(pair.description), DialogPatterns(pair.patterns));
    }
    return filters;
}

std::vector<std::u16string> AskForFiles(QWidget* owner) {
    const QStringList filters = OpenFileFilters();
    // Qt preselects the filter whose text equals this string, so it is copied from the list
    // itself.
    QString selected = filters.front();
    // Qt expects ";;" between filters. HideNameFilterDetails asks the dialog to show the
    // descriptions without their long pattern lists.
    const QStringList names = QFileDialog::getOpenFileNames(owner, QStringLiteral("选择要转换的文件"), QString(),
                                                            filters.join(QStringLiteral(";;")), &selected,
                                                            QFileDialog::HideNameFilterDetails);
    std::vector<std::u16string> paths;
    for (const QString& name : names) paths.push_back(name.toStdU16String());
    return paths;
}

std::optional<std::u16string> AskForFolder(QWidget* owner) {
    const QString folder = QFileDialog::getExistingDirectory(
        owner, QStringLiteral("选择文件夹（只取其中可转换的文件）"), QString(), QFileDialog::ShowDirsOnly);
    // Qt reports a cancelled folder dialog as an empty string, so an empty path never reaches the
    // caller.
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdU16String();
}

std::optional<std::u16string> AskForOutputFolder(QWidget* owner, const std::u16string& start) {
    const QString folder = QFileDialog::getExistingDirectory(owner, QStringLiteral("选择输出文件夹"),
                                                             QString::fromStdU16String(start), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdU16String();
}

}  // namespace quillet
