// The view: follows the model's windows, runs its events, its modal loops and its timers, and
// turns the user's keys, clicks and focus changes into the model's events.
#include <fontconfig/fontconfig.h>

#include <future>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QImageReader>
#include <QClipboard>
#include <QRegularExpression>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QFocusEvent>
#include <QIconEngine>
#include <QPainter>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QTranslator>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"

namespace qtview {

std::optional<std::pair<double, double>> ScreenTwipsOf(std::string_view text) {
    std::size_t at = 0;
    auto spaces = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    };
    auto number = [&]() -> std::optional<double> {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at - from < 3 || at - from > 6) return std::nullopt;
        double v = 0;
        for (std::size_t i = from; i < at; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    spaces();
    const std::optional<double> width = number();
    if (!width) return std::nullopt;
    spaces();
    if (at == text.size() || (text[at] != 'x' && text[at] != 'X')) return std::nullopt;
    ++at;
    spaces();
    const std::optional<double> height = number();
    if (!height) return std::nullopt;
    spaces();
    if (at != text.size()) return std::nullopt;
    return std::pair{*width, *height};
}

ui::Screen ScreenInTwips() {
    ui::Screen s;
    if (const char* env = std::getenv("KORV_SCREEN_TWIPS"))
        if (const auto size = ScreenTwipsOf(env)) {
            s.Width = size->first;
            s.Height = size->second;
            return s;
        }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* sc = app->primaryScreen()) {
            QRect g = sc->geometry();
            s.Width = Twips(g.width());
            s.Height = Twips(g.height());
        }
    return s;
}

// ---------------------------------------------------------------------------------------------

namespace {

// A standard icon of the style, read from the style the first time it is drawn or measured.
class StandardIconWhenUsed : public QIconEngine {
public:
    StandardIconWhenUsed(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return Icon().availableSizes(mode, state); }
    bool isNull() override { return Icon().isNull(); }
    QIconEngine* clone() const override { return new StandardIconWhenUsed(style_, which_); }

private:
    const QIcon& Icon() {
        if (!read_ && style_) icon_ = style_->standardIcon(which_);
        read_ = true;
        return icon_;
    }
    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
    bool read_ = false;
};

// Menus as the platform draws them. The style draws a title of the menu bar highlighted only while
// its menu is open: the bar selected from the keyboard (Alt, F10) shows its current title
// highlighted too. A separator takes half a line, so that one beginning a menu shows.
class MenuLook : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // A menu bar asks for the arrow of its extension button as it is made; the style reads it from
    // its picture files, for which the toolkit loads every picture plug-in it has (a twentieth of
    // the start-up). The button shows only on a bar too narrow for its titles: the arrow is read
    // then.
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new StandardIconWhenUsed(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && item && item->menuItemType == QStyleOptionMenuItem::Separator)
            s.setHeight(std::max(s.height(), 9));
        return s;
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item && (item->state & State_Selected) && widget && widget->hasFocus()) {
            QStyleOptionMenuItem selected = *item;
            selected.state |= State_Sunken;
            QProxyStyle::drawControl(element, &selected, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// One look for every window of the program, whatever the desktop: a flat light style with the
// system colours of the model and its default font.
void ApplyLook() {
    if (qApp->property("korvLook").toBool()) return;
    qApp->setProperty("korvLook", true);
    if (QStyle* s = QStyleFactory::create("Fusion")) QApplication::setStyle(new MenuLook(s));
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Window, ToQColor(ui::kButtonFace));
    pal.setColor(QPalette::Button, ToQColor(ui::kButtonFace));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Highlight, ToQColor(0x80000000 | 13));
    pal.setColor(QPalette::ToolTipBase, ToQColor(0x80000000 | 24));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    QApplication::setPalette(pal);
    QApplication::setFont(ToQFont(ui::Font{}));
}

// The toolkit's own texts (the printer's and the page setup's dialogs) in French, as every other
// text of the program.
void TranslateToolkit() {
    if (qApp->property("korvFrench").toBool()) return;
    qApp->setProperty("korvFrench", true);
    auto* qt = new QTranslator(qApp);
    if (qt->load(QLocale(QLocale::French, QLocale::France), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

}  // namespace

View::Impl::Impl(View& v, ui::App& a) : view(v), app(a) {
    ApplyLook();
    TranslateToolkit();
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, this, [this] {
        Enter([this] { app.RunDueTimers(); });
        ScheduleTimer();
    });
    pageOutput = MakeQtPageOutput(*this);
    nextGridOutput = app.GetGridOutput();
    gridOutput = MakeQtGridOutput(*this);
    app.SetObserver(this);
    app.SetDialogs(this);
    app.SetModalLoop(this);
    app.SetPageOutput(pageOutput.get());
    app.SetGridOutput(gridOutput.get());
    // A window's picture for the printer: drawn with its frame, as PNG bytes.
    app.SetWindowPictures([this](ui::Form& f) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EnsureWindow(f)->Render(true).save(&buffer, "PNG");
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
    app.GetScreen() = ScreenInTwips();
    qApp->installEventFilter(this);
    for (ui::Form* f : app.Forms()) {
        EnsureWindow(*f);
        if (f->Visible()) FormShown(*f, f->IsModal());
    }
    ScheduleTimer();
}

View::Impl::~Impl() {
    qApp->removeEventFilter(this);
    if (app.Observer() == this) app.SetObserver(nullptr);
    if (app.Dialogs() == this) app.SetDialogs(nullptr);
    app.SetModalLoop(nullptr);
    app.SetPageOutput(nullptr);
    app.SetWindowPictures(nullptr);
    if (app.GetGridOutput() == gridOutput.get()) app.SetGridOutput(nextGridOutput);
    for (auto& [f, w] : windows) {
        w->Detach();
        delete w;
    }
    windows.clear();
    while (overrideCursors-- > 0) QApplication::restoreOverrideCursor();
}

void View::Impl::Enter(const std::function<void()>& fn) {
    if (app.Ended()) return;
    try {
        app.Dispatch(fn);
    } catch (const ui::EndProgram&) {
        // The program ended inside a modal window: the loops unwind, the model's own handler
        // stack is unwound by the modal loop that returns.
    } catch (const std::exception& e) {
        // An error no handler trapped: the platform shows it and ends the program.
        int number = 0;
        if (auto* ue = dynamic_cast<const ui::Error*>(&e)) number = ue->Number();
        std::string msg = "Erreur d'exécution '" + std::to_string(number) + "' :\n\n" + e.what();
        MsgBox(msg, ui::vbCritical, app.Title());
        try {
            app.Dispatch([this] { app.End(1); });
        } catch (...) {
        }
        QuitLoops();
    }
    if (app.Ended()) QuitLoops();
    CheckEnd();
}

void View::Impl::CheckEnd() {
    if (app.Ended() || (app.Forms().empty() && !loops.empty())) {
        if (!app.InEvent()) QuitLoops();
    }
}

void View::Impl::QuitLoops() {
    for (QEventLoop* l : loops) l->quit();
}

FormWindow* View::Impl::WindowOf(ui::Form& f) const {
    auto it = windows.find(&f);
    return it == windows.end() ? nullptr : it->second;
}

namespace {

// The system's font configuration, read when the first window needs its fonts, is kept to the
// process's end: the toolkit takes it apart as the application goes (some hundred thousand blocks
// freed one by one at every exit, the system reclaiming them at once anyway). The toolkit's own
// hold on it is given back as before; this one stays.
void KeepFontConfiguration() {
    static FcConfig* const kept = FcConfigReference(nullptr);
    (void)kept;
}

}  // namespace

FormWindow* View::Impl::EnsureWindow(ui::Form& f) {
    if (FormWindow* w = WindowOf(f)) return w;
    KeepFontConfiguration();
    auto* w = new FormWindow(*this, f);
    windows[&f] = w;
    return w;
}

void View::Impl::ScheduleTimer() {
    auto due = app.NextTimerDue();
    if (!due) {
        timer.stop();
        return;
    }
    long long wait = std::max(0LL, *due - app.NowMs());
    timer.start(static_cast<int>(std::min(wait, 24LL * 3600 * 1000)));
}

// --- the model's windows ---

void View::Impl::FormLoaded(ui::Form&) {
    // The window's widgets are made when it is first shown or drawn: its load handler (which may
    // open the databases) runs first, and the widgets then take the state it left.
}

void View::Impl::FormUnloaded(ui::Form& f) {
    auto it = windows.find(&f);
    if (it == windows.end()) return;
    FormWindow* w = it->second;
    windows.erase(it);
    w->Detach();
    w->hide();
    w->deleteLater();
    if (!app.InEvent()) CheckEnd();
}

void View::Impl::FormShown(ui::Form& f, bool modal) {
    FormWindow* w = EnsureWindow(f);
    w->SyncWindow();
    w->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    switch (f.WindowState()) {
    case ui::vbMaximized: w->showMaximized(); break;
    case ui::vbMinimized: w->showMinimized(); break;
    default: w->show(); break;
    }
    w->raise();
    w->activateWindow();
    w->FocusModel();
}

void View::Impl::FormHidden(ui::Form& f) {
    if (FormWindow* w = WindowOf(f)) w->hide();
    for (QEventLoop* l : loops) (void)l;
}

void View::Impl::ActiveFormChanged(ui::Form* f) {
    if (!f) return;
    if (FormWindow* w = WindowOf(*f))
        if (w->isVisible() && !w->isActiveWindow()) {
            w->raise();
            w->activateWindow();
        }
}

void View::Impl::FocusChanged(ui::Control* c) {
    if (!c) return;
    if (FormWindow* w = WindowOf(c->Parent())) w->FocusModel();
}

void View::Impl::MousePointerChanged(int v) {
    bool busy = v == ui::vbHourglass;
    if (busy && overrideCursors == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++overrideCursors;
    } else if (!busy && overrideCursors > 0) {
        QApplication::restoreOverrideCursor();
        --overrideCursors;
    }
}

bool View::Impl::KeyToMenu(const ui::KeyStroke& k) {
    QWidget* to = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // A bar selected from the keyboard has the focus (a title under the mouse is highlighted only).
    for (auto it = windows.begin(); !to && it != windows.end(); ++it)
        if (QMenuBar* bar = it->second->MenuBar(); !it->second->dead && bar && bar->hasFocus()) to = bar;
    if (!to) return false;
    const int key = QtKeyOf(k.keyCode);
    Qt::KeyboardModifiers mods;
    if (k.shift & ui::kShiftMask) mods |= Qt::ShiftModifier;
    if (k.shift & ui::kCtrlMask) mods |= Qt::ControlModifier;
    if (k.shift & ui::kAltMask) mods |= Qt::AltModifier;
    const QString text = k.ch >= 32 ? QString::fromUcs4(&k.ch, 1) : QString();
    // Through the event filter, as the keyboard's: a letter several titles share goes on to the next.
    QPointer<QWidget> target = to;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    if (target) {
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(target, &release);
    }
    return true;
}

void View::Impl::OpenMenuTitle(ui::Menu& title) {
    if (FormWindow* w = WindowOf(title.Parent()); w && !w->dead) w->OpenTitle(title);
}

void View::Impl::Beeped() { QApplication::beep(); }

namespace {

// A picture file read by the decoder its first bytes name. Left to guess, the toolkit's reader
// loads every picture plug-in and asks each one whether it knows the file before it tries its own
// decoders; a file whose first bytes name no kind, or that its kind's decoder refuses, is still
// left to the reader to recognise.
QImage ReadPictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = file.peek(8);
    QByteArray kind;
    if (head.startsWith("\x89PNG\r\n\x1a\n")) kind = "png";
    else if (head.startsWith("\xff\xd8\xff")) kind = "jpeg";
    else if (head.startsWith("BM")) kind = "bmp";
    else if (head.startsWith("GIF8")) kind = "gif";
    if (!kind.isEmpty()) {
        QImageReader reader(&file, kind);
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull()) return image;
        file.seek(0);
    }
    QImageReader reader(&file);
    return reader.read();
}

// Pictures of some size once decoded (the welcome photograph, the strip's picture) are kept decoded
// in the user's cache folder, named after the file's path, size and time of change: the next start
// reads the pixels instead of decoding them again (the photograph's decoding was a fifth of the
// start-up, and any decoding loads the toolkit's picture plug-ins). A copy that cannot be read or
// written is no matter: the file is decoded as before.
constexpr qint64 kDecodedCopyFrom = 32 * 1024;  // bytes of pixels: small icons are decoded each time
constexpr char kDecodedMagic[8] = {'K', 'O', 'R', 'V', 'I', 'M', 'G', '1'};
struct DecodedHeader {
    char magic[8];
    qint32 width, height, format, bytesPerLine;
};

// A copy drawn to a size (a stretched picture) is named after that size too.
QString DecodedCopyName(const QString& cacheDir, const QString& path, QSize drawnSize = {}) {
    const QFileInfo info(path);
    if (cacheDir.isEmpty() || !info.exists()) return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(info.absoluteFilePath().toUtf8());
    hash.addData(QByteArray::number(info.size()) + '/' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    if (drawnSize.isValid())
        hash.addData('/' + QByteArray::number(drawnSize.width()) + 'x' + QByteArray::number(drawnSize.height()));
    return cacheDir + '/' + QString::fromLatin1(hash.result().toHex()) + ".img";
}

// The copy is mapped, not read: the pixels stay in the system's file cache and are only looked
// at where the picture is drawn (reading them into the program's memory cost as much again as the
// drawing). The copy is only ever replaced whole (QSaveFile), never rewritten in place, so the
// mapping stays valid for as long as the picture is kept.
QImage ReadDecodedCopy(const QString& name) {
    if (name.isEmpty()) return {};
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    DecodedHeader h{};
    const bool headerRead = ::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(sizeof h) &&
                            ::pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
    void* map = headerRead ? ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED) return {};
    const size_t length = static_cast<size_t>(st.st_size);
    auto unmap = [](void* info) {
        auto* m = static_cast<std::pair<void*, size_t>*>(info);
        ::munmap(m->first, m->second);
        delete m;
    };
    auto* mapping = new std::pair<void*, size_t>(map, length);
    if (std::memcmp(h.magic, kDecodedMagic, 8) != 0 || h.width <= 0 || h.height <= 0 ||
        h.format <= QImage::Format_Invalid || h.format >= QImage::NImageFormats || h.bytesPerLine <= 0 ||
        h.bytesPerLine % 4 != 0 ||
        length != sizeof h + static_cast<size_t>(h.bytesPerLine) * static_cast<size_t>(h.height)) {
        unmap(mapping);
        return {};
    }
    // Lines shorter than the width asks for (a damaged copy) make no image: the mapping is not taken.
    QImage image(static_cast<const uchar*>(map) + sizeof h, h.width, h.height, h.bytesPerLine,
                 static_cast<QImage::Format>(h.format), unmap, mapping);
    if (image.isNull()) unmap(mapping);
    return image;
}

// Copies not written again for this long go when another is written: the folder keeps the
// pictures in use, not every picture ever shown.
constexpr int kDecodedCopyDays = 30;

void WriteDecodedCopy(const QString& name, const QImage& image) {
    if (name.isEmpty() || image.isNull() || image.sizeInBytes() < kDecodedCopyFrom || !QDir().mkpath(QFileInfo(name).path()))
        return;
    const QDateTime old = QDateTime::currentDateTime().addDays(-kDecodedCopyDays);
    for (const QFileInfo& f : QDir(QFileInfo(name).path()).entryInfoList({"*.img"}, QDir::Files))
        if (f.lastModified() < old) QFile::remove(f.absoluteFilePath());
    QSaveFile f(name);  // whole or not at all, whoever else writes the same copy at the same time
    if (!f.open(QIODevice::WriteOnly)) return;
    DecodedHeader h{};
    std::memcpy(h.magic, kDecodedMagic, 8);
    h.width = image.width();
    h.height = image.height();
    h.format = image.format();
    h.bytesPerLine = static_cast<qint32>(image.bytesPerLine());
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    f.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    f.commit();
}

QImage ReadPicture(const QString& path, const QString& cacheDir) {
    const QString copy = DecodedCopyName(cacheDir, path);
    QImage image = ReadDecodedCopy(copy);
    if (!image.isNull()) return image;
    image = ReadPictureFile(path);
    WriteDecodedCopy(copy, image);
    return image;
}

QString PictureCacheDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : base + "/pictures";
}

}  // namespace

void View::Impl::PicturePreload(const std::string& path) {
    if (preloads.count(path)) return;
    const QString file = QStr(path), dir = PictureCacheDir();
    // A picture kept decoded is only mapped: at once, cheaper than a thread. Only a decoding is
    // worth one.
    if (QImage kept = ReadDecodedCopy(DecodedCopyName(dir, file)); !kept.isNull()) {
        std::promise<QImage> ready;
        ready.set_value(std::move(kept));
        preloads.emplace(path, ready.get_future());
        return;
    }
    preloads.emplace(path, std::async(std::launch::async, [file, dir] { return ReadPicture(file, dir); }));
}

QImage View::Impl::StretchedPicture(const std::string& path, const QImage& picture, QSize size, qreal ratio) {
    if (picture.isNull() || size.isEmpty()) return picture;
    const std::pair<qint64, qint64> stamp = pictures[path].stamp;
    const auto key = std::make_pair(path, std::make_pair(size.width(), size.height()));
    if (auto it = stretched.find(key);
        it != stretched.end() && it->second.stamp == stamp && it->second.image.devicePixelRatio() == ratio)
        return it->second.image;
    QImage image = picture;
    if (picture.size() != size) {
        // Drawn stretched at every start, a large picture's scaling cost as much as the rest of
        // its window: the copy at the size it is drawn is kept beside the decoded one.
        const QString copy = DecodedCopyName(PictureCacheDir(), QStr(path), size);
        image = ReadDecodedCopy(copy);
        if (image.size() != size || image.format() != picture.format()) {
            image = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            WriteDecodedCopy(copy, image);
        }
    }
    image.setDevicePixelRatio(ratio);  // once, here: set at each drawing it copied the pixels each time
    stretched[key] = {image, stamp};
    return image;
}

QImage View::Impl::Picture(const std::string& path) {
    if (path.empty()) return {};
    const QFileInfo file(QStr(path));
    const std::pair<qint64, qint64> stamp{file.size(), file.lastModified().toMSecsSinceEpoch()};
    if (auto it = pictures.find(path); it != pictures.end() && it->second.stamp == stamp) return it->second.image;
    QImage image;
    if (auto it = preloads.find(path); it != preloads.end()) {
        image = it->second.get();
        preloads.erase(it);
    }
    if (image.isNull()) image = ReadPicture(QStr(path), PictureCacheDir());
    pictures[path] = {image, stamp};
    return image;
}

void View::Impl::ProgramEnded() {
    for (auto& [f, w] : windows) w->hide();
    // Boxes and menus open at the end are closed; the code that opened them is unwound when they
    // return (see EndIfEnded).
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible()) d->reject();
        else if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible()) m->close();
    }
    QuitLoops();
}

void View::Impl::EndIfEnded() {
    if (app.Ended()) throw ui::EndProgram{};
}

void View::Impl::TimersChanged() { ScheduleTimer(); }

// --- modal windows: a nested event loop until the window is hidden or unloaded ---

void View::Impl::Run(ui::Form& form) {
    if (FormWindow* w = WindowOf(form); w && !w->isModal()) {
        // Shown before it was known to be modal: the modality takes effect on a new show.
        bool visible = w->isVisible();
        if (visible) w->hide();
        w->setWindowModality(Qt::ApplicationModal);
        if (visible) {
            w->show();
            w->activateWindow();
            w->FocusModel();
        }
    }
    QEventLoop loop;
    loops.push_back(&loop);
    struct Pop {
        std::vector<QEventLoop*>& l;
        ~Pop() { l.pop_back(); }
    } pop{loops};
    auto done = [&] {
        return app.Ended() || form.IsUnloaded() || !form.Visible() || !form.IsLoaded();
    };
    // The window is watched through a short timer as well as through the notifications, so that
    // hiding it from anywhere ends the loop.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    watch.start(50);
    while (!done()) loop.exec();
    if (FormWindow* w = WindowOf(form)) w->setWindowModality(Qt::NonModal);
    if (app.Ended()) throw ui::EndProgram{};
}

// --- the user's events ---

bool View::Impl::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    const QEvent::Type t = e->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride && t != QEvent::FocusIn &&
        t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove &&
        t != QEvent::MouseButtonDblClick && t != QEvent::WindowActivate)
        return false;
    const bool key = t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
    if (key && passKeys) return false;
    if (key && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Alt && t == QEvent::KeyRelease) titleBeforeAlt = nullptr;
    if (key && (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w))) {
        // A menu bar or a menu in use handles its own keys (arrows between the titles and the
        // items, Enter, Esc, letters); the model does not see them. A letter with Alt that several
        // titles share goes on to the next of them, from a menu open as well (the toolkit closes
        // the menu on Alt: the title it belonged to is kept until Alt is let go).
        auto* ke = static_cast<QKeyEvent*>(e);
        FormWindow* owner = nullptr;
        for (QWidget* p = w; p && !owner; p = p->parentWidget()) owner = dynamic_cast<FormWindow*>(p);
        if (t == QEvent::ShortcutOverride && owner && !owner->dead && (ke->modifiers() & Qt::AltModifier) &&
            owner->SharesMnemonic(ke->key())) {
            e->accept();  // not the toolkit's shortcut: it would open the same title again
            return true;
        }
        if (t == QEvent::KeyPress && owner && !owner->dead) {
            if (ke->key() == Qt::Key_Alt) titleBeforeAlt = owner->ActiveTitle();
            else if ((ke->modifiers() & Qt::AltModifier) && owner->OpenSharedMnemonic(ke->key(), titleBeforeAlt))
                return true;
        }
        return false;
    }
    auto* fw = dynamic_cast<FormWindow*>(w->window());
    if (!fw || fw->dead) return false;
    ui::Form& form = fw->form;
    // The user's own key or click (not one the program sent): the window system's activations
    // are the model's again after a box. When the window system has another window active by
    // then (the user chose it, past the activation given back), the model follows it first: the
    // key or the click is the user's on that window.
    if ((t == QEvent::KeyPress || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) && e->spontaneous()) {
        const bool afterBox = app.AfterBox();
        app.UserActed();
        if (afterBox && app.ActiveForm() != &form && form.Visible() && w->isActiveWindow()) {
            ui::Form* f = &form;
            Enter([this, f] { (void)app.WindowSystemActivated(*f); });
            if (fw->dead || app.Ended()) return true;
        }
    }

    switch (t) {
    case QEvent::WindowActivate: {
        if (o != fw) return false;
        // The window system's activation is the model's, but around a box: there the model's
        // active window is given back the activation (once for each box).
        ui::Form* f = &form;
        bool follows = true;
        if (app.ActiveForm() == f) (void)app.WindowSystemActivated(*f);
        else if (form.Visible()) Enter([this, f, &follows] { follows = app.WindowSystemActivated(*f); });
        if (!follows) {
            if (reassertions > 0) {
                --reassertions;
                QTimer::singleShot(0, this, [this] { ActivateModelWindow(); });
            }
        } else if (!fw->dead) {
            QTimer::singleShot(0, fw, [fw] { fw->FocusModel(); });
        }
        return false;
    }
    case QEvent::ShortcutOverride: {
        // Keys without Alt belong to the model, not to the widgets' shortcuts. Alt alone goes on
        // to the menu bar, which selects itself when the key is let go. A letter with Alt that
        // several titles of the menu bar share is the model's first (see KeyPress), and so is the
        // access key of a control: the model presses it.
        auto* ke = static_cast<QKeyEvent*>(e);
        if (!(ke->modifiers() & Qt::AltModifier) || fw->SharesMnemonic(ke->key()) ||
            (app.ActiveForm() == &form && app.IsAccessKey(KeyStrokeOf(ke->key(), ke->modifiers(), ke->text())))) {
            e->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        ui::KeyStroke k = KeyStrokeOf(ke->key(), ke->modifiers(), ke->text());
        if (k.keyCode == 0 && k.ch == 0) return true;
        int left = 0;
        Enter([this, k, &left] { left = app.DeliverKey(k); });
        Clipboard(k);
        // What the platform does with a key the window's handlers left: F10 selects the menu bar
        // (the windows that save with F10 swallow it), Alt with a letter that several titles share
        // opens the next of them.
        if (left != 0 && !fw->dead && !app.Ended()) {
            if (left == ui::key::F10 && k.shift == 0) fw->SelectMenuBar();
            else if (k.shift & ui::kAltMask) fw->OpenSharedMnemonic(ke->key());
        }
        return true;
    }
    case QEvent::KeyRelease:
        return true;  // the key's KeyUp ran with its press
    case QEvent::FocusIn: {
        auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::ShortcutFocusReason) return false;
        ui::Control* c = fw->ControlAt(w);
        if (!c || c->HasFocus()) return false;
        ui::Form* f = &form;
        Enter([this, f, c] {
            if (app.ActiveForm() != f) app.Activate(*f);
            if (c->CanTakeFocusNow()) app.MoveFocus(*f, c);
        });
        if (!fw->dead) QTimer::singleShot(0, fw, [fw] { fw->FocusModel(); });
        return false;
    }
    default: break;
    }

    // Mouse: the control's own mouse events, positions in twips inside the control.
    ui::Control* c = fw->ControlAt(w);
    if (!c) return false;
    ControlView* cv = fw->ViewOf(c);
    if (!cv || !cv->widget || cv->OwnMouse()) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    QPoint p = cv->widget->mapFromGlobal(me->globalPosition().toPoint());
    double x = Twips(p.x()), y = Twips(p.y());
    int shift = ShiftMask(me->modifiers());
    bool viaSignal = false;
    switch (c->GetKind()) {
    case ui::Kind::CommandButton:
    case ui::Kind::PressButton:
    case ui::Kind::CheckBox:
    case ui::Kind::OptionButton:
    case ui::Kind::ComboBox:
    case ui::Kind::ListBox:
    case ui::Kind::ListCombo:
    case ui::Kind::DataCombo:
    case ui::Kind::TabSet:
    case ui::Kind::Calendar:
    case ui::Kind::MonthView:
    case ui::Kind::UpDown:
    case ui::Kind::DriveList:
    case ui::Kind::DirList:
    case ui::Kind::DataSource: viaSignal = true; break;
    default: break;
    }
    if (t == QEvent::MouseMove) {
        if (c->MouseMove) {
            int buttons = ButtonMask(me->buttons());
            Enter([c, buttons, shift, x, y] { c->MouseMove(buttons, shift, x, y); });
        }
        return false;
    }
    int button = ButtonOf(me->button());
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
        if (c->MouseDown) Enter([c, button, shift, x, y] { c->MouseDown(button, shift, x, y); });
        if (t == QEvent::MouseButtonDblClick && !viaSignal && button == ui::kLeftButton && !fw->dead)
            Enter([c] { c->UserDblClick(); });
        return false;
    }
    if (t == QEvent::MouseButtonRelease) {
        if (c->MouseUp) Enter([c, button, shift, x, y] { c->MouseUp(button, shift, x, y); });
        if (!viaSignal && button == ui::kLeftButton && !fw->dead && cv->widget && cv->widget->rect().contains(p))
            Enter([c] { c->UserClick(); });
    }
    return false;
}

// Cut, copy and paste in text boxes, as the platform's edit control does them: Ctrl+X/C/V and
// Shift+Delete, Ctrl+Insert, Shift+Insert. The keys went to the model first, like any other.
void View::Impl::Clipboard(const ui::KeyStroke& k) {
    enum { None, Cut, Copy, Paste } op = None;
    bool ctrl = k.shift == ui::kCtrlMask, shift = k.shift == ui::kShiftMask;
    if ((ctrl && k.keyCode == 'X') || (shift && k.keyCode == ui::key::Delete)) op = Cut;
    else if ((ctrl && k.keyCode == 'C') || (ctrl && k.keyCode == ui::key::Insert)) op = Copy;
    else if ((ctrl && k.keyCode == 'V') || (shift && k.keyCode == ui::key::Insert)) op = Paste;
    if (op == None || app.Ended()) return;
    auto* box = dynamic_cast<ui::TextBox*>(app.ActiveControl());
    if (!box) return;
    QClipboard* cb = QApplication::clipboard();
    if (op == Copy || op == Cut) {
        if (box->SelLength() == 0 || !box->PasswordChar().empty()) return;
        cb->setText(QStr(box->SelText()));
        if (op == Copy || box->Locked()) return;
        Enter([box] { box->SetSelText(""); });
        return;
    }
    if (box->Locked()) return;
    QString text = cb->text();
    if (!box->MultiLine()) text = text.section(QRegularExpression("[\r\n]"), 0, 0);
    else text.replace(QRegularExpression("\r?\n"), "\r\n");
    if (box->MaxLength() > 0) {
        int room = box->MaxLength() - (static_cast<int>(QStr(box->Text()).toUcs4().size()) - box->SelLength());
        QList<uint> u = text.toUcs4();
        if (room < static_cast<int>(u.size())) {
            app.Beep();
            text = room > 0 ? QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()), room) : QString();
        }
    }
    if (text.isEmpty()) return;
    std::string t = Str(text);
    Enter([box, t] { box->SetSelText(t); });
}

// ---------------------------------------------------------------------------------------------

View::View(ui::App& app) : impl_(std::make_unique<Impl>(*this, app)) {}
View::~View() = default;
ui::App& View::app() const { return impl_->app; }

int View::Run() {
    if (impl_->app.Ended() || impl_->app.Forms().empty()) return impl_->app.ExitStatus();
    QEventLoop loop;
    impl_->loops.insert(impl_->loops.begin(), &loop);
    while (!impl_->app.Ended() && !impl_->app.Forms().empty()) loop.exec();
    impl_->loops.erase(std::find(impl_->loops.begin(), impl_->loops.end(), &loop));
    return impl_->app.ExitStatus();
}

int View::Run(const std::function<void()>& first) {
    impl_->Enter(first);
    return Run();
}

void View::ProcessEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool View::Snapshot(ui::Form& form, const std::string& pngFile, bool withFrame) {
    FormWindow* w = impl_->EnsureWindow(form);
    QImage img = w->Render(withFrame);
    return img.save(QStr(pngFile), "PNG");
}

QWidget* WindowWidget(View& view, ui::Form& form) { return view.impl().WindowOf(form); }

QWidget* ControlWidget(View& view, ui::Control& control) {
    FormWindow* w = view.impl().WindowOf(control.Parent());
    if (!w) return nullptr;
    ControlView* v = w->ViewOf(&control);
    return v ? v->widget.data() : nullptr;
}

// ---------------------------------------------------------------------------------------------

// The toolkit's application.
struct Application::QtApp {
    QtApp(int& argc, char** argv) : app(argc, argv) {
        // The toolkit hands the C library the user's locale as it starts: under a French one,
        // strtod and the stream readers would take "3.5" as 3. Numbers are read and written with
        // a point inside; the user's separator is the program's own business (sys::locale).
        std::setlocale(LC_NUMERIC, "C");
    }
    QApplication app;
};

namespace {

// KORV_EXIT_AFTER_PAINT: the program ends, as when the user quits, once every window it shows has
// been drawn a first time (the main menu and the welcome window at start-up): the measure of a
// start-up that includes the drawing.
class ExitAfterPaint : public QObject {
public:
    ExitAfterPaint(QObject* parent, View::Impl* impl) : QObject(parent), impl_(impl) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !done_)
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) {
                painted_.insert(w);
                QTimer::singleShot(0, this, [this] { Check(); });
            }
        return false;
    }

private:
    void Check() {
        if (done_) return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !painted_.contains(top)) return;
        done_ = true;
        impl_->Enter([impl = impl_] { impl->app.End(0); });
    }
    View::Impl* impl_;
    QSet<QWidget*> painted_;
    bool done_ = false;
};

}  // namespace

Application::Application(int& argc, char** argv, ui::App& app)
    : qt_(std::make_unique<QtApp>(argc, argv)), view_(std::make_unique<View>(app)) {
    QApplication::setApplicationName(QStr(app.Title()));
    if (const char* paint = std::getenv("KORV_EXIT_AFTER_PAINT"); paint && *paint)
        qt_->app.installEventFilter(new ExitAfterPaint(&qt_->app, &view_->impl()));
    if (const char* ms = std::getenv("KORV_EXIT_AFTER_MS"); ms && *ms) {
        // Smoke runs of the programs: every n milliseconds, a message box open is answered with
        // its default button; with none open, the windows shown are listed and the program ends
        // as when the user quits. What was seen goes to the standard output.
        View::Impl* impl = &view_->impl();
        auto* timer = new QTimer(&qt_->app);
        QObject::connect(timer, &QTimer::timeout, &qt_->app, [impl] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    std::printf("box: %s\n", box->text().simplified().toUtf8().constData());
                    std::fflush(stdout);
                    if (QPushButton* b = box->defaultButton()) b->click();
                    return;
                }
            for (ui::Form* f : impl->app.Forms())
                if (f->Visible()) std::printf("window: %s\n", f->Name().c_str());
            std::fflush(stdout);
            impl->Enter([impl] { impl->app.End(0); });
        });
        timer->start(std::max(1, std::atoi(ms)));
    }
}

bool DisplayAvailable(const char* program) {
#if defined(__linux__)
    auto set = [](const char* n) {
        const char* v = std::getenv(n);
        return v && *v;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) return true;
    std::fprintf(stderr,
                 "%s : aucun écran où ouvrir ses fenêtres (DISPLAY n'est pas défini).\n"
                 "Lancez-le sur un écran virtuel, par exemple :\n"
                 "    xvfb-run -a -s \"-screen 0 1024x768x24\" %s\n"
                 "ou dessinez hors écran avec QT_QPA_PLATFORM=offscreen.\n",
                 program, program);
    return false;
#else
    (void)program;
    return true;
#endif
}

Application::~Application() {
    view_.reset();
    qt_.reset();
}

bool Application::HoldsClipboard() {
    const QClipboard* c = QGuiApplication::clipboard();
    return c && (c->ownsClipboard() || (c->supportsSelection() && c->ownsSelection()) ||
                 (c->supportsFindBuffer() && c->ownsFindBuffer()));
}

}  // namespace qtview
