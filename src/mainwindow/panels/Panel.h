#pragma once

#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <memory>

namespace orvane {

class Database;
class HttpClient;
class LynxGrid;
class SalesCopy;
class SalesColumns;
struct Settings;
struct StoreProfile;

// What every panel is given by the window that holds it.
struct PanelContext {
    Database& db;
    const Settings& settings;
    const StoreProfile& profile;
    // A client for one procedure run; the window shows itself busy while the client waits.
    std::function<std::unique_ptr<HttpClient>()> newHttpClient;
    // The date bar's range.
    std::function<QDate()> fromDate;
    std::function<QDate()> toDate;
    // Widens the date bar's range to take in the day; true when it had to move.
    std::function<bool(QDate)> includeInRange;
    // True while a download holds the local copy and the window stays usable meanwhile.
    std::function<bool()> copyInUse = nullptr;
    // The sales views' columns of the copy; none: the views read the file.
    std::shared_ptr<SalesCopy> sales = nullptr;
};

// One panel of the main window: a frame the side bar shows, with what OK and Refresh do while it is in view.
class Panel : public QFrame {
    Q_OBJECT
public:
    // The frame is named `name` (the window's fraN), placed at the top left, hidden; height in twips.
    Panel(QWidget* parent, PanelContext context, const QString& name, double height, const QColor& back);

    // The panels' size in twips (the Dashboard is taller).
    static constexpr double widthTwips = 17655;
    static constexpr double heightTwips = 9375;
    // The least size of a panel, as shares of its designed one.
    static constexpr double leastWidthShare = 0.9;
    static constexpr double leastHeightShare = 0.8;

    // OK: the panel's lists again from the local copy.
    virtual void load() {}
    // Refresh: a download, then load(). False when the panel has no download of its own.
    virtual bool refresh() { return false; }
    // The grid that is fitted to the panel when the panel is shown; nullptr for none.
    virtual LynxGrid* grid() const { return nullptr; }
    // Loaded again after a Refresh that downloads the orders (for a panel without a download of its own).
    virtual bool reloadsAfterOrders() const { return false; }
    // Sent behind the side bar and the date bar when shown, which cover its edges.
    virtual bool sitsBehindBars() const { return grid() != nullptr; }

    // The panel at its new size (never below its minimum): the parts marked by stretchWithPanel() spread
    // across its width or close up, the growing ones also take or give height.
    void fitContents();

    // The download that held the local copy has ended: the panel no longer says that it waits (the window
    // loads the one in view).
    void copyFree();
    // Whether the panel waits for the local copy (it says so on its face).
    bool waitsForCopy() const { return m_waitsForCopy; }

    // The sales views' columns shared by the panels, none without; a refresh that committed a new copy
    // calls its copyChanged() before loading the panel in view again.
    SalesCopy* salesCopy() const { return m_context.sales.get(); }

    // Told the name of every procedure a panel runs, before it runs (for tests).
    static void setDispatchObserver(std::function<void(const QString&)> observer);

protected:
    // Remembers where the panel's parts stand at its designed size; from then on fitContents() stretches
    // them: each part's left and right edges in proportion to the panel's width, and the `growing` ones
    // (grids, charts) take the height the panel gains. A panel that never calls it keeps its parts.
    void stretchWithPanel(const QList<QWidget*>& growing);

    // The columns the sales views pass over, when they match the file now; none reads it the plain way.
    std::shared_ptr<const SalesColumns> salesColumns() const;

    // Runs one of the panel's procedures under its name.
    void run(const char* name, const std::function<void()>& procedure);
    // run() for a sales view. While the columns of a large copy are being read, the statements would hold
    // the window for seconds: the lists stay as they are, the panel says that it reads, and it loads itself
    // once the columns are ready, if it is still the one in view.
    void runSalesView(const char* name, const std::function<void()>& procedure);

    const PanelContext m_context;

private:
    struct Placed {
        QPointer<QWidget> part;
        QRect designed;
        bool grows = false;
    };
    QList<Placed> m_placed;
    QSize m_designed;
    bool m_waitsForCopy = false;
    bool m_waitsForColumns = false;
    QLabel* m_waitLine = nullptr;    // the download holds the copy
    QLabel* m_readingLine = nullptr; // the columns of a large copy are being read
    void waitForCopy();
    void columnsSettled();
    void showNote(QLabel*& line, const QString& name, const QString& text);
    void placeNote(QLabel& line) const;
};

} // namespace orvane
