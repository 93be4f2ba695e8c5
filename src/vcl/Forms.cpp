#include "Forms.h"

#include "Placement.h"
#include "StoredFormReader.h"

#include <cstdint>

namespace {

// The style bits that a border style decides; everything else of a window's style is kept.
constexpr DWORD BorderBits = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// The extended bits for kinds of frame and caption buttons, cleared when the border changes.
constexpr DWORD BorderExBits = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_CONTEXTHELP;

DWORD BorderStyleBits(TFormBorderStyle Style) {
    return Style == bsNone ? WS_POPUP : WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
}

static_assert(WindowStyle::Popup == WS_POPUP && WindowStyle::Border == WS_BORDER && WindowStyle::Caption == WS_CAPTION,
              "the placement rule reads the system's style bits");

TRect FromRECT(const RECT& R) { return {R.left, R.top, R.right, R.bottom}; }

TRect SystemFrame(uint32_t Style, uint32_t ExStyle) {
    RECT Frame{};
    AdjustWindowRectEx(&Frame, Style, FALSE, ExStyle);
    return FromRECT(Frame);
}

// Where the system puts the window maximized on Monitor.
RECT MaximizedRect(HWND Wnd, const TMonitor& Monitor) {
    const TRect Area =
        MaximizedBounds(Monitor.Bounds, Monitor.WorkArea, static_cast<DWORD>(GetWindowLongA(Wnd, GWL_STYLE)),
                        static_cast<DWORD>(GetWindowLongA(Wnd, GWL_EXSTYLE)), SystemFrame);
    return {Area.Left, Area.Top, Area.Right, Area.Bottom};
}

// The system's own coordinate limit. Sizing the window adds the frame to the client size and
// subtracts its edges in int; a client size past this, stored or scaled for the display, could
// overflow there.
constexpr int MaxClientSize = 32767;
// A font's height either way (negative: the height of its characters; positive: of its cells),
// stored or scaled, the text height the stored form measured and the pixels per inch it was made
// at lie within the coordinate limit too: text taller than any window is no real font, and no
// display has that many pixels per inch. The scaling multiplies and divides by them.
constexpr int MaxTextMeasure = MaxClientSize;

// Value * Numerator / Denominator (Denominator > 0), rounded half away from zero as MulDiv rounds,
// in 64 bits: for bounded operands neither the product nor the quotient can overflow.
int64_t ScaleBy(int64_t Value, int64_t Numerator, int64_t Denominator) {
    const int64_t Product = Value * Numerator;
    const int64_t Half = Denominator / 2;
    return (Product < 0 ? Product - Half : Product + Half) / Denominator;
}

// A value that scaling took out of its range fails as an out-of-range stored one does.
[[noreturn]] void ScaledPastLimit(const TComponent& Form, const char* Property) {
    throw EReadError(Format("Error reading %s.%s: Invalid property value", Form.Name().c_str(), Property));
}

// The stored form of a class: its RCDATA resource, named after the class.
std::string_view StoredFormResource(const char* ClassName) {
    HRSRC Resource = FindResourceA(MainInstance(), ClassName, MAKEINTRESOURCEA(10)); // RT_RCDATA
    const void* Data = Resource ? LockResource(LoadResource(MainInstance(), Resource)) : nullptr;
    if (!Data)
        return {};
    return {static_cast<const char*>(Data), SizeofResource(MainInstance(), Resource)};
}

bool SameLayout(const std::vector<RECT>& A, const std::vector<RECT>& B) {
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (!EqualRect(&A[I], &B[I]))
            return false;
    return true;
}

struct TPaintScope {
    explicit TPaintScope(HWND AWnd) : Wnd(AWnd), DC(BeginPaint(AWnd, &Paint)) {}
    ~TPaintScope() { EndPaint(Wnd, &Paint); }
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;
    HWND Wnd;
    PAINTSTRUCT Paint{};
    HDC DC;
};

} // namespace

TFormHost* FormHost = nullptr;

std::string_view (*TForm::FindStoredForm)(const char* ClassName) = StoredFormResource;

TForm::TForm(TComponent* AOwner) : TComponent(AOwner) {}

TForm::~TForm() {
    if (FormHost)
        FormHost->FormDestroyed(this);
    if (FHandle)
        ShowWindow(FHandle, SW_HIDE);
    DestroyTargetWindow(FHandle);
}

void TForm::AfterConstruction() {
    const std::string_view Stored = FindStoredForm(ClassName());
    if (!Stored.data())
        throw EResNotFound(Format("Resource %s not found", ClassName()));
    TReader(this).ReadRootComponent(ReadStoredForm(Stored.data(), Stored.size()));
    ScaleForDisplay();
    if (OnCreate) {
        try {
            OnCreate(this);
        } catch (...) {
            ApplicationHandleException(this);
        }
    }
}

void TForm::ReadProperty(TReader& Reader, const std::string& Name, const TStoredValue& Value) {
    if (Name == "Left" || Name == "Top")
        TReader::ReadInteger(Value); // the window opens at the system's default position instead
    else if (Name == "Caption")
        Caption = TReader::ReadString(Value);
    else if (Name == "ClientWidth")
        ClientWidth = TReader::ReadInteger(Value, 0, MaxClientSize);
    else if (Name == "ClientHeight")
        ClientHeight = TReader::ReadInteger(Value, 0, MaxClientSize);
    else if (Name == "Color") {
        if (Value.Kind == TValueKind::Integer)
            Color = TReader::ReadInteger(Value);
        else if (!IdentToColor(TReader::ReadIdent(Value), Color))
            throw EReadError("Invalid property value");
    } else if (Name == "Font.Charset") {
        if (Value.Kind == TValueKind::Integer)
            Font.Charset = TReader::ReadInteger(Value);
        else if (TReader::ReadIdent(Value) == "DEFAULT_CHARSET")
            Font.Charset = DEFAULT_CHARSET;
        else
            throw EReadError("Invalid property value");
    } else if (Name == "Font.Color") {
        if (Value.Kind == TValueKind::Integer)
            Font.Color = TReader::ReadInteger(Value);
        else if (!IdentToColor(TReader::ReadIdent(Value), Font.Color))
            throw EReadError("Invalid property value");
    } else if (Name == "Font.Height")
        Font.Height = TReader::ReadInteger(Value, -MaxTextMeasure, MaxTextMeasure);
    else if (Name == "Font.Name")
        Font.Name = TReader::ReadString(Value);
    else if (Name == "Font.Style") {
        static const char* const Styles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
        Font.Style = 0;
        for (const std::string& Element : TReader::ReadSet(Value)) {
            unsigned Bit = 0;
            while (Bit < 4 && Element != Styles[Bit])
                ++Bit;
            if (Bit == 4)
                throw EReadError("Invalid property value");
            Font.Style |= 1u << Bit;
        }
    } else if (Name == "OldCreateOrder")
        OldCreateOrder = TReader::ReadBool(Value);
    else if (Name == "OnCreate")
        OnCreate = Reader.ReadMethod(Value);
    else if (Name == "OnPaint")
        OnPaint = Reader.ReadMethod(Value);
    else if (Name == "PixelsPerInch")
        PixelsPerInch = TReader::ReadInteger(Value, 1, MaxTextMeasure);
    else if (Name == "TextHeight")
        TextHeight = TReader::ReadInteger(Value, 1, MaxTextMeasure);
    else
        TComponent::ReadProperty(Reader, Name, Value);
}

void TForm::ScaleForDisplay() {
    // Measuring the font needs a device context of the form's own: this is where the window is
    // first created, hidden.
    HWND Wnd = Handle();
    struct TWindowDC {
        HWND Wnd;
        HDC DC;
        ~TWindowDC() { ReleaseDC(Wnd, DC); }
    } Window{Wnd, GetDC(Wnd)};
    const int DisplayPixelsPerInch = GetDeviceCaps(Window.DC, LOGPIXELSY);
    if (DisplayPixelsPerInch <= 0 || DisplayPixelsPerInch == PixelsPerInch)
        return;
    const int64_t Height = ScaleBy(Font.Height, DisplayPixelsPerInch, PixelsPerInch);
    if (Height < -MaxTextMeasure || Height > MaxTextMeasure)
        ScaledPastLimit(*this, "Font.Height");
    Font.Height = static_cast<int>(Height);
    HFONT Measure =
        CreateFontA(Font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, static_cast<DWORD>(Font.Charset),
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, Font.Name.c_str());
    HGDIOBJ Old = SelectObject(Window.DC, Measure);
    SIZE Extent{};
    GetTextExtentPoint32A(Window.DC, "0", 1, &Extent);
    SelectObject(Window.DC, Old);
    DeleteObject(Measure);
    if (Extent.cy <= 0 || Extent.cy == TextHeight)
        return;
    const int64_t Width = ScaleBy(ClientWidth, Extent.cy, TextHeight);
    const int64_t ScaledHeight = ScaleBy(ClientHeight, Extent.cy, TextHeight);
    if (Width > MaxClientSize)
        ScaledPastLimit(*this, "ClientWidth");
    if (ScaledHeight > MaxClientSize)
        ScaledPastLimit(*this, "ClientHeight");
    ClientWidth = static_cast<int>(Width);
    ClientHeight = static_cast<int>(ScaledHeight);
    RECT Frame{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&Frame, static_cast<DWORD>(GetWindowLongA(Wnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(Wnd, GWL_EXSTYLE)));
    SetWindowPos(Wnd, nullptr, 0, 0, Frame.right - Frame.left, Frame.bottom - Frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TForm::Handle() {
    if (!FHandle)
        CreateHandle();
    return FHandle;
}

void TForm::CreateHandle() {
    TWindowParams Params;
    Params.ClassName = ClassName();
    Params.Caption = Caption.c_str();
    Params.Style = BorderStyleBits(FBorderStyle) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                   (FWindowState == wsMaximized ? WS_MAXIMIZE : 0);
    Params.ExStyle = WS_EX_CONTROLPARENT | (FFormStyle == fsStayOnTop ? WS_EX_TOPMOST : 0);
    RECT Frame{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&Frame, Params.Style, FALSE, Params.ExStyle);
    Params.Width = Frame.right - Frame.left;
    Params.Height = Frame.bottom - Frame.top;
    Params.Parent = FormHost ? FormHost->Handle() : nullptr;
    Params.Icon = MainIcon();
    FHandle = CreateTargetWindow(Params, this);
}

void TForm::ShowInState() {
    switch (FWindowState) {
    case wsMaximized: {
        // An iconic window is restored first: marked maximized as it is, it would be iconic and
        // zoomed at once, in this show and every later one.
        if (IsIconic(FHandle))
            ShowWindow(FHandle, SW_SHOWNOACTIVATE);
        // No show command maximizes without activating (SW_SHOWMAXIMIZED activates), so the
        // window is made maximized first, as it is (marked, and placed where the system puts a
        // maximized window), then shown in that state.
        const auto Style = static_cast<DWORD>(GetWindowLongA(FHandle, GWL_STYLE));
        if (!(Style & WS_MAXIMIZE))
            SetWindowLongA(FHandle, GWL_STYLE, static_cast<LONG>(Style | WS_MAXIMIZE));
        PlaceMaximized();
        ShowWindow(FHandle, SW_SHOWNA);
        break;
    }
    case wsMinimized:
        ShowWindow(FHandle, SW_SHOWMINNOACTIVE); // it never covers the screen
        break;
    default:
        ShowWindow(FHandle, SW_SHOWNOACTIVATE); // restores a maximized or iconic window too
    }
}

void TForm::PlaceMaximized() {
    FHeldLooks = 0;
    std::vector<TMonitor> Monitors = ListMonitors(FPlacedLayout);
    RECT Now{};
    GetWindowRect(FHandle, &Now);
    if (Monitors.empty()) {
        FPlacedRect = Now;             // nothing to place it on: it stays, and is placed when monitors come
        FHeldLooks = NamesSettleTicks; // and nothing was covered that could settle
        return;
    }
    FPlacedRect = MaximizedRect(FHandle, Monitors[FFollow.Cover(Monitors, FromRECT(Now))]);
    if (EqualRect(&Now, &FPlacedRect))
        return; // nothing to move, and nothing uncovered to paint
    SetWindowPos(FHandle, nullptr, FPlacedRect.left, FPlacedRect.top, FPlacedRect.right - FPlacedRect.left,
                 FPlacedRect.bottom - FPlacedRect.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

bool TForm::ShownMaximized() const { return FVisible && FWindowState == wsMaximized && FHandle && !IsIconic(FHandle); }

void TForm::FollowDisplay() {
    if (!ShownMaximized())
        return;
    RECT Now{};
    if (!GetWindowRect(FHandle, &Now) || !EqualRect(&Now, &FPlacedRect) ||
        !SameLayout(MonitorLayout(), FPlacedLayout)) {
        PlaceMaximized();
        return;
    }
    if (FHeldLooks < NamesSettleTicks && ++FHeldLooks == NamesSettleTicks)
        FFollow.Settle();
}

void TForm::SetVisible(bool Value) {
    if (FVisible == Value)
        return;
    FVisible = Value;
    const bool IsMainForm = FormHost && FormHost->MainForm() == this;
    if (Value) {
        Handle();
        try {
            ShowInState();
        } catch (...) {
            FVisible = false; // not shown: the next show tries again
            throw;
        }
        if (IsMainForm)
            ShowWindow(FormHost->Handle(), SW_SHOWNA); // a minimized application stays minimized
    } else if (FHandle) {
        ShowWindow(FHandle, SW_HIDE);
        if (IsMainForm)
            ShowWindow(FormHost->Handle(), SW_HIDE);
    }
}

void TForm::SetWindowState(TWindowState Value) {
    if (FWindowState == Value)
        return;
    FWindowState = Value;
    if (FVisible && FHandle)
        ShowInState();
}

void TForm::BringToFront() {
    HWND Wnd = Handle();
    // Raising the first window changes nothing, and under some window systems still costs a
    // round trip at every call: skip it when nothing lies above.
    if (!GetWindow(Wnd, GW_HWNDPREV))
        return;
    // A stay-on-top form asks for the top of its band as HWND_TOPMOST, which Windows treats as
    // HWND_TOP for a window already topmost. With HWND_TOP, Wine keeps an owned window just above
    // its owner and so leaves the form in place whenever the owner lies right below the band.
    SetWindowPos(Wnd, FFormStyle == fsStayOnTop ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TForm::SetFormStyle(TFormStyle Value) {
    if (FFormStyle == Value)
        return;
    FFormStyle = Value;
    if (FHandle)
        SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    if (!FHandle)
        return;
    const auto Style = static_cast<DWORD>(GetWindowLongA(FHandle, GWL_STYLE));
    SetWindowLongA(FHandle, GWL_STYLE, static_cast<LONG>((Style & ~BorderBits) | BorderStyleBits(Value)));
    const auto ExStyle = static_cast<DWORD>(GetWindowLongA(FHandle, GWL_EXSTYLE));
    SetWindowLongA(FHandle, GWL_EXSTYLE, static_cast<LONG>(ExStyle & ~BorderExBits));
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    InvalidateRect(FHandle, nullptr, TRUE);
}

void TForm::Close() {
    // No close query is installed, so the form always agrees to close.
    if (FormHost && FormHost->MainForm() == this)
        FormHost->Terminate();
    else
        SetVisible(false);
}

void TForm::PaintTo(HDC DC, const RECT& Area) {
    HBRUSH Background = CreateSolidBrush(ColorToRGB(Color));
    FillRect(DC, &Area, Background);
    DeleteObject(Background);
    if (!OnPaint || IsIconic(FHandle))
        return;
    // The canvas lets go of the DC however OnPaint ends.
    struct TCanvasScope {
        TCanvas& Canvas;
        ~TCanvasScope() { Canvas.SetHandle(nullptr); }
    } Scope{FCanvas};
    FCanvas.SetHandle(DC);
    OnPaint(this);
}

LRESULT TForm::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_PAINT: {
        TPaintScope Scope(Wnd);
        PaintTo(Scope.DC, Scope.Paint.rcPaint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT Client;
        GetClientRect(Wnd, &Client);
        PaintTo(reinterpret_cast<HDC>(WParam), Client);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint itself fills the background, right before OnPaint
    case WM_CLOSE:
        Close();
        return 0;
    // The system re-fits only the maximized windows it maximized itself, and what it does with one
    // whose monitor changes size, moves or goes away is not documented (Wine leaves it where it
    // was): the form follows its monitor itself, placed again in full, as a new DPI changes the
    // frame while the monitor's rectangles stay. The rectangle WM_DPICHANGED suggests is the
    // current one scaled, which for a maximized form is not its monitor's. A hidden or minimized
    // form is placed at its next show.
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
        if (ShownMaximized())
            PlaceMaximized();
        return 0;
    case WM_SETTINGCHANGE:
        if (WParam == SPI_SETWORKAREA && ShownMaximized())
            PlaceMaximized(); // a captioned form fills the work area, which has just changed
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    default:
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
}
