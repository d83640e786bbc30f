#pragma once
// Accepts files and folders dragged from the file manager onto one widget.
//
// Only drags that carry local files are accepted (with the copy action);
// anything else (text, images from a browser, remote URLs) is refused. The
// highlight callback hears true when an acceptable drag enters and false when
// the drag leaves, is refused or is dropped. A drop posts one
// WM_APP_FILES_DROPPED event with the paths, in the drag source's order, to
// the target object; nothing is filtered or looked up here. A drag that the
// widget handles itself (the list's own rows being moved) can be let through.
#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QMimeData;
class QWidget;

namespace quillet {

// The local paths a drag carries, in order; file names that are not UTF-8
// keep their bytes.
std::vector<std::u16string> DroppedPaths(const QMimeData* data);

class DropTarget : public QObject {
public:
    using Highlight = std::function<void(bool)>;
    // True for a drag that goes on to the widget itself, untouched.
    using PassThrough = std::function<bool(const QMimeData*)>;

    // Watches `widget` (its drag events are handled here and go no further),
    // posts drops to `target`. Both must outlive this object, which becomes a
    // child of `widget`.
    DropTarget(QWidget* widget, QObject* target, Highlight highlight);

    void SetPassThrough(PassThrough passThrough) { passThrough_ = std::move(passThrough); }

    // Stops watching the widget; a second call does nothing.
    void Revoke();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetAccepted(bool accepted);

    QWidget* widget_;
    QObject* target_;
    Highlight highlight_;
    PassThrough passThrough_;
    bool accepted_ = false;
    bool passing_ = false;  // the drag now over the widget is let through
};

// A target on `widget`, or null when there is no widget to watch.
DropTarget* RegisterDropTarget(QWidget* widget, QObject* target, DropTarget::Highlight highlight);

}  // namespace quillet
