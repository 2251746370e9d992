#include "screenpick/capturebackend.h"

#include "screenpick/kwinscreenshot.h"
#include "screenpick/portalscreenshot.h"
#include "screenpick/screencast.h"
#include "surface/platform.h"
#ifdef TINTWELL_HAVE_WLR_SCREENCOPY
#include "screenpick/wlrscreencopy.h"
#endif

#include <QObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace tintwell {

namespace {

// The program's own read: at once, on the calling thread.
class OwnReadCapture final : public CaptureBackend
{
public:
    QString name() const override { return u"own-read"_s; }
    void capture(CaptureDone done) override { done(captureOwnRead()); }
    void cancel() override {}
    void finish() override {}
    bool isBusy() const override { return false; }
    bool readsAtOnce() const override { return true; }
};

// A read that waits for the compositor, run on a thread of its own (where any wait for a bus
// answer runs that thread's event loop, not the caller's); its result comes back through the
// caller's event loop and is made a capture there. Given up, the thread's waits end at once.
template <typename Result>
class OffThreadCapture : public CaptureBackend
{
public:
    ~OffThreadCapture() override { cancel(); }

    void capture(CaptureDone done) override
    {
        cancel();
        const QRect desktop = desktopRect();
        if (desktop.isEmpty()) {
            done({nullptr, CaptureFailure::NoScreen});
            return;
        }
        m_desktop = desktop;
        m_done = std::move(done);
        m_result = std::make_shared<std::optional<Result>>();
        m_thread.reset(QThread::create([read = prepare(), result = m_result] { *result = read(); }));
        m_receiver = std::make_unique<QObject>();
        QObject::connect(
            m_thread.get(), &QThread::finished, m_receiver.get(), [this] { deliver(); }, Qt::QueuedConnection);
        m_thread->start();
    }

    void cancel() override
    {
        if (!m_thread)
            return;
        m_receiver.reset();
        m_thread->requestInterruption();
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
        m_result.reset();
        m_done = nullptr;
    }

    void finish() override
    {
        if (!m_thread)
            return;
        m_receiver.reset();
        deliver();
    }

    bool isBusy() const override { return m_thread != nullptr; }
    bool readsAtOnce() const override { return false; }

protected:
    /// The read, prepared on the calling thread (with what it needs to know from there) and run
    /// off it.
    virtual std::function<Result()> prepare() = 0;
    /// The capture the read's result makes, on the calling thread.
    virtual Capture conclude(Result result, QRect desktop) = 0;

private:
    void deliver()
    {
        m_thread->wait();
        m_thread.reset();
        // The receiver may be running this very call: it goes once the call is over.
        if (m_receiver)
            m_receiver.release()->deleteLater();
        std::optional<Result> result = std::move(*m_result);
        m_result.reset();
        CaptureDone done = std::exchange(m_done, nullptr);
        Capture capture =
            result ? conclude(std::move(*result), m_desktop) : Capture{nullptr, CaptureFailure::Unreadable};
        done(std::move(capture));
    }

    QRect m_desktop;
    CaptureDone m_done;
    std::shared_ptr<std::optional<Result>> m_result;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_receiver;
};

#ifdef TINTWELL_HAVE_WLR_SCREENCOPY
// A wlroots compositor's outputs, each read whole with the screen copy protocol.
class WlrScreencopyCapture final : public OffThreadCapture<std::optional<std::vector<OutputPicture>>>
{
public:
    QString name() const override { return u"wlroots"_s; }

protected:
    std::function<std::optional<std::vector<OutputPicture>>()> prepare() override { return captureWlrOutputs; }
    Capture conclude(std::optional<std::vector<OutputPicture>> outputs, QRect) override
    {
        // Not offered, or a read failed, or outputs that do not match the monitors Qt knows: the
        // compositor is asked another way.
        if (!outputs || outputs->empty())
            return {nullptr, CaptureFailure::None};
        return {pictureOfOutputs(*outputs), CaptureFailure::None};
    }
};
#endif

// The compositor's own picture of the desktop, or nothing where it offers none.
using OfferedShot = std::optional<PortalShot>;

// A picture the compositor takes on its own where it offers one (KWin's workspace, GNOME's screen
// cast); none where it does not, which leaves it to the next way.
class OfferedShotCapture final : public OffThreadCapture<OfferedShot>
{
public:
    using Offered = bool (*)();
    using Read = PortalShot (*)(std::chrono::milliseconds);

    OfferedShotCapture(QString name, Offered offered, Read read)
        : m_name(std::move(name)), m_offered(offered), m_read(read)
    {
    }
    QString name() const override { return m_name; }

protected:
    std::function<OfferedShot()> prepare() override
    {
        return [offered = m_offered, read = m_read, timeout = portalTimeout()]() -> OfferedShot {
            if (!offered())
                return std::nullopt;
            return read(timeout);
        };
    }
    Capture conclude(OfferedShot shot, QRect desktop) override
    {
        if (!shot)
            return {nullptr, CaptureFailure::None};
        return pictureOfDesktop(std::move(*shot), desktop);
    }

private:
    QString m_name;
    Offered m_offered;
    Read m_read;
};

class PortalCapture final : public OffThreadCapture<PortalShot>
{
public:
    QString name() const override { return u"portal"_s; }

protected:
    std::function<PortalShot()> prepare() override
    {
        return [timeout = portalTimeout()] { return takePortalScreenshot(timeout); };
    }
    Capture conclude(PortalShot shot, QRect desktop) override { return pictureOfDesktop(std::move(shot), desktop); }
};

// A way of reading, and the ways that serve when it gives no picture for a given reason.
class FallbackCapture final : public CaptureBackend
{
public:
    struct Rule
    {
        std::vector<CaptureFailure> when;
        std::unique_ptr<CaptureBackend> next;
    };

    FallbackCapture(std::unique_ptr<CaptureBackend> first, std::vector<Rule> rules)
        : m_first(std::move(first)), m_rules(std::move(rules))
    {
    }
    ~FallbackCapture() override { cancel(); }

    QString name() const override
    {
        QString name = m_first->name();
        for (const Rule& rule : m_rules)
            name += u'|' + rule.next->name();
        return name;
    }

    void capture(CaptureDone done) override
    {
        cancel();
        m_done = std::move(done);
        m_first->capture([this](Capture outcome) { firstDone(std::move(outcome)); });
    }

    void cancel() override
    {
        m_first->cancel();
        for (const Rule& rule : m_rules)
            rule.next->cancel();
        m_done = nullptr;
    }

    void finish() override
    {
        m_first->finish();
        for (const Rule& rule : m_rules)
            rule.next->finish();
    }

    bool readsAtOnce() const override
    {
        return m_first->readsAtOnce() && std::all_of(m_rules.begin(), m_rules.end(), [](const Rule& rule) {
                   return rule.next->readsAtOnce();
               });
    }

    bool isBusy() const override
    {
        return m_first->isBusy()
               || std::any_of(m_rules.begin(), m_rules.end(), [](const Rule& rule) { return rule.next->isBusy(); });
    }

private:
    void firstDone(Capture outcome)
    {
        CaptureDone done = std::exchange(m_done, nullptr);
        if (!outcome.picture) {
            for (const Rule& rule : m_rules) {
                if (std::find(rule.when.begin(), rule.when.end(), outcome.failure) != rule.when.end()) {
                    rule.next->capture(std::move(done));
                    return;
                }
            }
        }
        done(std::move(outcome));
    }

    std::unique_ptr<CaptureBackend> m_first;
    std::vector<Rule> m_rules;
    CaptureDone m_done;
};

std::unique_ptr<CaptureBackend> withFallback(std::unique_ptr<CaptureBackend> first, std::vector<CaptureFailure> when,
                                             std::unique_ptr<CaptureBackend> next)
{
    std::vector<FallbackCapture::Rule> rules;
    rules.push_back({std::move(when), std::move(next)});
    return std::make_unique<FallbackCapture>(std::move(first), std::move(rules));
}

} // namespace

std::unique_ptr<CaptureBackend> makeCaptureBackend()
{
    if (!portalCaptureWanted())
        return std::make_unique<OwnReadCapture>();
    if (portalCaptureForced())
        return std::make_unique<PortalCapture>();
    // GNOME's screenshots flash the whole screen, so its screen is read from a screen cast; without
    // PipeWire or a screen cast the portal's Screenshot still serves.
    std::unique_ptr<CaptureBackend> afterKWin = std::make_unique<PortalCapture>();
    if (onGnome())
        afterKWin =
            withFallback(std::make_unique<OfferedShotCapture>(u"screencast"_s, screenCastOffered, captureScreenCast),
                         {CaptureFailure::None, CaptureFailure::PortalMissing}, std::move(afterKWin));
    // A KWin that does not know this program (no installed desktop file names it) refuses; the
    // portal still answers. A KWin that offers no screenshots leaves it to the next way.
    std::vector<FallbackCapture::Rule> kwinRules;
    kwinRules.push_back({{CaptureFailure::None}, std::move(afterKWin)});
    kwinRules.push_back(
        {{CaptureFailure::PortalRefused, CaptureFailure::PortalMissing}, std::make_unique<PortalCapture>()});
    std::unique_ptr<CaptureBackend> kwin = std::make_unique<FallbackCapture>(
        std::make_unique<OfferedShotCapture>(u"kwin"_s, kwinScreenshotOffered, captureKWinWorkspace),
        std::move(kwinRules));
#ifdef TINTWELL_HAVE_WLR_SCREENCOPY
    // A Wayland compositor's outputs are read directly where it offers the wlroots screen copy;
    // the portal's backend for those compositors pictures one output only, with the pointer.
    if (onWayland())
        return withFallback(std::make_unique<WlrScreencopyCapture>(), {CaptureFailure::None}, std::move(kwin));
#endif
    return kwin;
}

} // namespace tintwell
