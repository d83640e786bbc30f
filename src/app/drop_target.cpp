/*
 * Intercepts the drag events of one widget through an event filter and turns a drop into a posted
 * PathsEvent. The enter event settles two things for the rest of the drag: whether it is passed
 * through to the widget (passing_) and, if not, whether it is acceptable (accepted_). Moves repeat
 * that answer, and leave and drop reset it. The drop reads its paths anew from the event's data.
 */
#include "app/drop_target.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "app/app_events.h"
#include "platform/files.h"

namespace quillet {
namespace {

bool CarriesLocalFiles(const QMimeData* data) {
    if (!data || !data->hasUrls()) return false;
    // One local file among the URLs is enough; DroppedPaths leaves the others out later.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return true;
    }
    return false;
}

// The file's path from its URL. The URL carries the name's bytes
// percent-encoded, so decoding them ourselves keeps names that are not UTF-8.
std::u16string LocalPath(const QUrl& url) {
    const QString host = url.host();
    // An empty host and "localhost" both mean this machine. With another host, Qt forms a path
    // such as //server/share/a.pdf, which keeps the server's name.
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0) {
        return url.toLocalFile().toStdU16String();
    }
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing. "%E9.txt" yields the
    // single byte E9, which decoding to text as UTF-8 would replace.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return PathFromNative(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

std::vector<std::u16string> DroppedPaths(const QMimeData* data) {
    std::vector<std::u16string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        std::u16string path = LocalPath(url);
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

DropTarget::DropTarget(QWidget* widget, QObject* target, Highlight highlight)
    : QObject(widget), widget_(widget), target_(target), highlight_(std::move(highlight)) {
    // Without this Qt sends the widget no drag events, and the filter would have nothing to see.
    widget_->setAcceptDrops(true);
    widget_->installEventFilter(this);
}

DropTarget* RegisterDropTarget(QWidget* widget, QObject* target, DropTarget::Highlight highlight) {
    return widget ? new DropTarget(widget, target, std::move(highlight)) : nullptr;
}

void DropTarget::Revoke() {
    if (!widget_) return;
    widget_->removeEventFilter(this);
    widget_->setAcceptDrops(false);
    // The null pointer makes a second call return early and lets eventFilter ignore whatever still
    // arrives.
    widget_ = nullptr;
}

void DropTarget::SetAccepted(bool accepted) {
    accepted_ = accepted;
    if (highlight_) highlight_(accepted);
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    const QEvent::Type type = event->type();
    // Asked once per drag, before the highlight can change. QDragEnterEvent derives from
    // QDropEvent, so the cast holds.
    if (type == QEvent::DragEnter) passing_ = passThrough_ && passThrough_(static_cast<QDropEvent*>(event)->mimeData());
    if (passing_ && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
                     type == QEvent::Drop)) {
        // Leave and drop end the drag; this last event still goes to the widget, as the false
        // result tells Qt to deliver it.
        if (type == QEvent::DragLeave || type == QEvent::Drop) passing_ = false;
        return false;
    }
    switch (type) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        SetAccepted(CarriesLocalFiles(enter->mimeData()));
        // Copy is chosen whatever the source proposes, since after a move the source may delete
        // its files.
        enter->setDropAction(accepted_ ? Qt::CopyAction : Qt::IgnoreAction);
        enter->setAccepted(accepted_);
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        move->setDropAction(accepted_ ? Qt::CopyAction : Qt::IgnoreAction);
        move->setAccepted(accepted_);
        return true;
    }
    case QEvent::DragLeave:
        SetAccepted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        SetAccepted(false);  // the tint goes away whatever follows
        std::vector<std::u16string> paths = DroppedPaths(drop->mimeData());
        // Refusing here tells the drag source that nothing was taken.
        if (paths.empty() || !target_) {
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            return true;
        }
        // The event queue owns the event from here on. Posting returns at once, so the source gets
        // its answer before the paths are processed.
        QCoreApplication::postEvent(target_, new PathsEvent(std::move(paths)));
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace quillet
