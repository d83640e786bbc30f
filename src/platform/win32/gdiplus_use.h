#pragma once
// GDI+ started for as long as an object of this class lives.
//
// GDI+ is process-wide: the first use starts it (GdiplusStartup, version 1,
// with its background thread and the installed codecs), the last one shuts it
// down. The worker's session holds one for the whole job, so that each image
// conversion inside it, on whichever thread, finds GDI+ running; a
// conversion outside a job holds its own.
namespace quillet::win32 {

class GdiplusUse {
public:
    GdiplusUse();
    ~GdiplusUse();
    GdiplusUse(const GdiplusUse&) = delete;
    GdiplusUse& operator=(const GdiplusUse&) = delete;

    // False when GdiplusStartup failed: nothing of GDI+ may be called then.
    bool Started() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace quillet::win32
