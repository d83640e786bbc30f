/*
 * Switches the window between its idle and running look and turns the worker's progress texts into
 * a bar value and a marked row. Begin saves the status line's size and narrows it for the bar,
 * ShowProgress acts only while running, and End puts size and button texts back. Ready has to
 * follow End, which leaves the convert button disabled.
 */
#include "app/job_view.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <string_view>

#include "app/controls.h"
#include "app/file_list_box.h"

namespace quillet {
namespace {

// The bar's place: the right end of the status line, whose text makes room.
constexpr int kBarWidth = 160;
constexpr int kBarHeight = 14;
constexpr int kBarGap = 8;

QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

// An id without an entry yields the first one, so the returned reference is valid as long as the
// table is not empty.
const ControlEntry& EntryOf(ControlId id) {
    for (const ControlEntry& entry : kControls) {
        if (entry.id == id) return entry;
    }
    return kControls.front();
}

// What the worker's progress texts say: "正在转换 (i/N)：name" while it
// converts file i of N, "正在合并PDF..." while it merges.
struct ProgressStep {
    enum Kind { Other, Converting, Merging } kind = Other;
    int index = 0;
    int count = 0;
};

// "正在转换 (3/12)：a.doc" gives Converting with index 3 and count 12. A malformed pair, or one out of
// range such as 0/5 or 6/5, gives Other, which ShowProgress ignores.
ProgressStep ParseProgress(std::u16string_view text) {
    constexpr std::u16string_view kConverting = u"正在转换 (";
    if (text.rfind(u"正在合并PDF", 0) == 0) return {ProgressStep::Merging};
    if (text.rfind(kConverting, 0) != 0) return {};
    ProgressStep step{ProgressStep::Converting};
    std::size_t at = kConverting.size();
    // Reads digits from `at` onwards and fails if there are none. It stops after nine digits, so
    // the value cannot overflow an int.
    auto number = [&text, &at](int& value) {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && at - start < 9) {
            value = value * 10 + (text[at] - u'0');
            ++at;
        }
        return at > start;
    };
    if (!number(step.index) || at >= text.size() || text[at++] != u'/' || !number(step.count) ||
        at >= text.size() || text[at] != u')' || step.index < 1 || step.index > step.count) {
        return {};
    }
    return step;
}

}  // namespace

JobView::JobView(const Controls& controls, QWidget* window) : controls_(controls), bar_(new QProgressBar(window)) {
    bar_->setObjectName(QStringLiteral("jobProgress"));
    bar_->setTextVisible(true);
    bar_->setFormat(QStringLiteral("%v/%m"));
    bar_->setAlignment(Qt::AlignCenter);
    bar_->setAccessibleName(QStringLiteral("转换进度"));
    bar_->hide();
}

void JobView::SetListEnabled(bool enabled) {
    for (ControlId id : {kAddFilesButton, kAddFolderButton, kRemoveButton, kClearButton, kUpButton, kDownButton,
                         kTopButton, kBottomButton}) {
        if (QPushButton* button = controls_.Button(id)) button->setEnabled(enabled);
    }
    controls_.list->setEnabled(enabled);
}

void JobView::Begin(int fileCount) {
    running_ = true;
    SetListEnabled(false);
    controls_.convertButton->setText(QStringLiteral("取消转换"));
    controls_.convertButton->setToolTip(Q(kCancelToolTip));
    controls_.convertButton->setEnabled(true);
    // At least 1, because a range of 0 to 0 would turn the bar into a busy indicator.
    bar_->setRange(0, fileCount > 0 ? fileCount : 1);
    bar_->setValue(0);
    // Measured against the status line as it is now, which a window shrunk
    // to fit a small screen has scaled.
    statusSize_ = controls_.status->size();
    // At scale 0.5 the bar is 80 wide and at most 7 high, and the status line gives up 84, bar
    // plus gap. The + 1 is there because QRect::right() is the last pixel inside the rectangle.
    const QRect status = controls_.status->geometry();
    const double scale = status.width() / double(EntryOf(kStatusLine).width);
    const int width = int(kBarWidth * scale);
    const int height = std::min(status.height(), int(kBarHeight * scale));
    bar_->setGeometry(status.right() + 1 - width, status.top() + (status.height() - height) / 2, width, height);
    controls_.status->resize(status.width() - width - int(kBarGap * scale), status.height());
    bar_->show();
}

void JobView::ShowProgress(const std::u16string& text) {
    if (!running_) return;
    const ProgressStep step = ParseProgress(text);
    if (step.kind == ProgressStep::Converting) {
        bar_->setRange(0, step.count);
        // The text counts from 1 and rows from 0: 3/12 sets the bar to 3 and marks row 2.
        bar_->setValue(step.index);
        controls_.list->SetActiveRow(step.index - 1);
    } else if (step.kind == ProgressStep::Merging) {
        bar_->setRange(0, 0);  // no end known: the bar runs to and fro
        controls_.list->SetActiveRow(-1);
    }
}

void JobView::CancelRequested() { controls_.convertButton->setEnabled(false); }

void JobView::End() {
    running_ = false;
    bar_->hide();
    // The size is invalid until the first Begin, and then there is nothing to restore.
    if (statusSize_.isValid()) controls_.status->resize(statusSize_);
    controls_.list->SetActiveRow(-1);
    const ControlEntry& convert = EntryOf(kConvertButton);
    controls_.convertButton->setText(Q(convert.text));
    controls_.convertButton->setToolTip(Q(ControlToolTip(kConvertButton)));
    controls_.convertButton->setEnabled(false);
    SetListEnabled(true);
}

void JobView::Ready() { controls_.convertButton->setEnabled(true); }

}  // namespace quillet
