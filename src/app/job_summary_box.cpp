/*
 * Shows a job's summary in a modal QMessageBox and maps the pressed button to a SummaryAnswer.
 * ShowJobSummary sets text, details and buttons first and then calls BoundToScreen, which measures
 * the text and moves the box's own label into a scroll area at the same grid position. The order
 * matters, because details added later would not be counted in the height.
 */
#include "app/job_summary_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace quillet {
namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// Room that the box needs besides its text: title bar, margins, the icon's
// row and the buttons; and the details area when it is opened.
constexpr int kAroundText = 200;
constexpr int kDetailsArea = 150;

QMessageBox::Icon IconOf(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void BoundToScreen(QMessageBox& box) {
    // The label is found by the object name Qt gives it internally. If the name or the grid layout
    // is not as expected, the box is left as Qt built it.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!label || !grid) return;
    const int index = grid->indexOf(label);
    if (index < 0) return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    const QScreen* screen = box.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);

    // As wide as the text wants, up to what the message box itself allows;
    // as tall as it needs, up to what the screen leaves.
    const QFontMetrics metrics = label->fontMetrics();
    // With flags 0 line breaks count, so this is the width of the longest line, not of the whole
    // text in one row.
    const int widest = metrics.size(0, label->text()).width();
    const int scrollBar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a 16 pixel scroll bar, a 500 pixel line gives 524 and a 1200 pixel line is held to 900
    // on a wide screen. std::clamp needs its upper bound to be at least 300, that is, 420
    // available pixels.
    const int width = std::clamp(widest + scrollBar + 8, 300, std::min(available.width() - 120, 900));
    label->setWordWrap(true);
    // Word wrap must already be on, and the width must leave out the scroll bar and padding, or
    // the height would be that of other line breaks.
    const int textHeight = label->heightForWidth(width - scrollBar - 8);
    const int room = available.height() - kAroundText - (box.detailedText().isEmpty() ? 0 : kDetailsArea);
    // On 1080 available pixels with details, room is 1080 - 200 - 150 = 730, so a 1000 pixel text
    // gets 730 and scrolls. Three lines are the minimum, even if room is smaller.
    const int height = std::max(metrics.height() * 3, std::min(textHeight + 8, room));

    // This only takes the label out of the layout; setWidget below then makes it a child of the
    // scroll area.
    grid->removeWidget(label);
    auto* scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("summaryScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(label);
    scroll->setFixedSize(width, height);
    grid->addWidget(scroll, row, column, rows, columns);
}

SummaryAnswer ShowJobSummary(QWidget* owner, const SummaryBox& summary) {
    QMessageBox box(IconOf(summary.icon), Q(summary.title), Q(summary.body), QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!summary.details.empty()) box.setDetailedText(Q(summary.details));
    QPushButton* openFile = summary.openFile.empty() ? nullptr : box.addButton(Q(kOpenFileButton), QMessageBox::ActionRole);
    QPushButton* openFolder =
        summary.openFolder.empty() ? nullptr : box.addButton(Q(kOpenFolderButton), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape and closing the window count as OK, whichever extra buttons were added.
    box.setEscapeButton(QMessageBox::Ok);
    BoundToScreen(box);
    box.exec();
    // The null test comes first so that a button that was not added can never match a null
    // clickedButton().
    if (openFile && box.clickedButton() == openFile) return SummaryAnswer::OpenFile;
    if (openFolder && box.clickedButton() == openFolder) return SummaryAnswer::OpenFolder;
    return SummaryAnswer::Ok;
}

}  // namespace quillet
