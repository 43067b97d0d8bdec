/*
 * Tests Dual2D3DView on three sides: the surface items it builds from a grid, the camera views,
 * and saving the 2D picture and the rendered graph. ProbedView opens up the graph, so results are
 * read from its data proxy, axes and camera. GraphWindow supplies the widgets that init3DView
 * connects, and showGraph also brings them on screen for tests that save a rendering. A
 * FakeDialogProvider must exist before a save starts, since it answers the file question and
 * records each request. The last tests settle who deletes the graph before and after it joins a
 * window.
 */
#include "AOIGrid.h"
#include "Dual2D3DView.h"
#include "FakeDialogProvider.h"
#include "FileBytes.h"
#include "FileSizeCap.h"
#include "GLDriverPin.h"
#include "SceneSnapshot.h"
#include "SolutionGrid.h"
#include "WorkingDirectory.h"

#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>
#include <QtTest>

#include <memory>

namespace {

// Reaches the graph that the view keeps to itself.
class ProbedView : public Dual2D3DView
{
public:
    Q3DSurface* graph() const { return m_graph; }
    // Relies on the constructor having added a series; graphIsStyled checks that there is exactly
    // one.
    QSurfaceDataProxy* proxy() const { return m_graph->seriesList().at(0)->dataProxy(); }
    Q3DCamera* camera() const { return m_graph->scene()->activeCamera(); }
};

// The form around a graph view: a window with the placeholder layout, the
// camera combo and the "Save graph" button.
struct GraphWindow
{
    // Members are initialised in declaration order, so the window has to stay first: the others
    // take its address as parent and are deleted with it.
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QComboBox* cameraCombo = new QComboBox(&window);
    QPushButton* saveButton = new QPushButton(&window);
};

// The graph renders only once its window is up.
bool showGraph(GraphWindow& form, ProbedView& view)
{
    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);
    form.window.resize(320, 240);
    form.window.show();
    // Waits for the graph's own window, which init3DView has put inside the form, and not just for
    // the form. Callers must check the result before they render.
    return QTest::qWaitForWindowExposed(view.graph());
}

// Cell [x][y] holds x * 1000 + y, exact in single precision, so every item
// tells which cell it came from.
AOIGrid indexedGrid()
{
    // The largest value, 511 × 1000 + 511 = 511511, is well below 2^24, up to which a float holds
    // every whole number.
    AOIGrid grid = allocateAOIGrid();
    for (int x = 0; x < AOI_GRID_SIZE; ++x)
        for (int y = 0; y < AOI_GRID_SIZE; ++y)
            grid[x][y] = x * 1000 + y;
    return grid;
}

// The same numbering on a grid of any size, for grids that are not the analysis grid.
double** indexedGrid(int width, int height)
{
    // The caller has to free the table, which GridHolder does. For a size of 0 or -1 the loops
    // write nothing.
    double** grid = allocateGrid<double>(width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            grid[x][y] = x * 1000 + y;
    return grid;
}

// Lets a unique_ptr release tables with freeGrid, also when a failed QCOMPARE leaves the test
// function early.
struct GridDeleter
{
    void operator()(double** grid) const { freeGrid(grid); }
};
using GridHolder = std::unique_ptr<double*[], GridDeleter>;

} // namespace

class tst_Dual2D3DView : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();

    void placeholderSurface_data();
    void placeholderSurface();
    void graphIsStyled();

    void window_data();
    void window();
    void nullGridGivesEmptySurface();
    void gridMustHoldTheBox_data();
    void gridMustHoldTheBox();
    void emptySolutionGridGivesEmptySurface();
    void clipping_data();
    void clipping();
    void eachSurfaceShowsItsOwnGrid_data();
    void eachSurfaceShowsItsOwnGrid();

    void initLeavesSevenEntriesAndTopView();
    void secondInitChangesNothing();
    void initWithoutParentIsRefused();
    void cameraPresets_data();
    void cameraPresets();
    void directlyAboveLooksDownWithoutPerspective();
    void directlyAboveAgainRestoresStart();
    void unknownIndexChangesNothing_data();
    void unknownIndexChangesNothing();

    void shownGraphRendersAPicture();
    void cancelledGraphSaveWritesNothing();
    void graphSaveWritesRenderedGraph();
    void failedGraphSaveIsReported();
    void fullDiskKeepsTheOldGraph();
    void graphNameWithoutSuffixGetsPng();
    void saveButtonAsksForGraphName();
    void pictureSave();
    void failedPictureSaveIsReported();
    void fullDiskKeepsTheOldPicture();

    void graphWithoutContainerDiesWithView();
    void graphInContainerBelongsToContainer();
};

void tst_Dual2D3DView::cleanupTestCase()
{
    keepGLDriversLoaded();
}

void tst_Dual2D3DView::placeholderSurface_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVector3D>("point");
    // y = (sin R / R + 0.24) × 1.61 with R = sqrt(x² + z²) + 0.01.
    QTest::newRow("corner (-10, -10): R = 14.1521") << 0 << 0 << QVector3D(-10, 0.50015f, -10);
    // 100 points span -10 to 10, so the spacing is 20 / 99 = 0.20202. Dividing by 100 instead
    // would make the last point 9.8.
    QTest::newRow("far corner reaches +10, not past it") << 99 << 99 << QVector3D(10, 0.50015f, 10);
    // Index 50 lies at -10 + 50 × 20 / 99 = 0.10101, as an even count of points has none at 0.
    // There sin R / R is 0.9961, which gives (0.9961 + 0.24) × 1.61 = 1.990.
    QTest::newRow("near the centre: R = 0.1529, the peak") << 50 << 50 << QVector3D(0.10101f, 1.99013f, 0.10101f);
    // Row and column differ here, so swapped axes would show up as x = -10 and z = 0.10101; the
    // other rows are symmetric and would not notice.
    QTest::newRow("row gives z, column x") << 0 << 50 << QVector3D(0.10101f, 0.29749f, -10);
}

void tst_Dual2D3DView::placeholderSurface()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVector3D, point);
    ProbedView view;

    // No grid has been given yet: the placeholder must be there as soon as the view is
    // constructed.
    const QSurfaceDataArray* array = view.proxy()->array();
    QCOMPARE(array->size(), 100);
    for (const QSurfaceDataRow* r : *array)
        QCOMPARE(r->size(), 100);
    const QVector3D actual = array->at(row)->at(column).position();
    QVERIFY2(qAbs(actual.x() - point.x()) < 1e-4f, qPrintable(QString::number(actual.x())));
    QVERIFY2(qAbs(actual.y() - point.y()) < 1e-3f, qPrintable(QString::number(actual.y())));
    QVERIFY2(qAbs(actual.z() - point.z()) < 1e-4f, qPrintable(QString::number(actual.z())));
}

void tst_Dual2D3DView::graphIsStyled()
{
    ProbedView view;
    Q3DSurface* graph = view.graph();

    QCOMPARE(graph->seriesList().size(), 1);
    const QSurface3DSeries* series = graph->seriesList().at(0);
    QCOMPARE(series->colorStyle(), Q3DTheme::ColorStyleRangeGradient);
    const QGradientStops stops = series->baseGradient().stops();
    QCOMPARE(stops.size(), 4);
    // The stops are compared in order as position and colour, from the lowest values in blue to
    // the highest in yellow.
    QCOMPARE(stops.at(0), QGradientStop(0.0, QColor(Qt::blue)));
    QCOMPARE(stops.at(1), QGradientStop(0.2, QColor(Qt::green)));
    QCOMPARE(stops.at(2), QGradientStop(0.67, QColor(Qt::red)));
    QCOMPARE(stops.at(3), QGradientStop(1.0, QColor(Qt::yellow)));
    QCOMPARE(graph->shadowQuality(), QAbstract3DGraph::ShadowQualityNone);
    QVERIFY(!graph->activeTheme()->isGridEnabled());
    QCOMPARE(graph->activeTheme()->gridLineColor(), QColor(Qt::blue));
    // QString() equals any empty string, so the check holds for a null and for an empty format.
    QCOMPARE(graph->axisX()->labelFormat(), QString());
    QCOMPARE(graph->axisY()->labelFormat(), QString());
    QCOMPARE(graph->axisZ()->labelFormat(), QString());
}

void tst_Dual2D3DView::window_data()
{
    QTest::addColumn<int>("halfWidth");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<int>("firstFrom"); // first index of the first row; rows = count of first
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("secondFrom");
    QTest::addColumn<int>("items");

    // The box is centred on index 256. The first index runs from 256 - 50 = 206 to 305, twice the
    // half-width; the second starts at 256 - 50 / 2 = 231 and runs to 280, as many items as the
    // height.
    QTest::newRow("50 x 50 box: 100 rows of 50") << 50 << 50 << 0.0 << 255.0 << 206 << 100 << 231 << 50;
    // Integer division gives 51 / 2 = 25 on each side of the centre, so 50 items remain.
    QTest::newRow("odd height 51 drops a row") << 50 << 51 << 0.0 << 1.0 << 206 << 100 << 231 << 50;
    // Indices 255 and 256 in both directions.
    QTest::newRow("smallest box: two by two") << 1 << 2 << 0.0 << 1.0 << 255 << 2 << 255 << 2;
    // 1 / 2 = 0 leaves no items in a row, and the whole array is then expected to be empty, not
    // 100 rows of nothing. The unusual axis range shows that it is applied even so.
    QTest::newRow("height 1: rows without items, empty array") << 50 << 1 << -2.5 << 3.5 << 0 << 0 << 0 << 0;
    QTest::newRow("half-width 0: empty array") << 0 << 50 << 0.0 << 255.0 << 0 << 0 << 0 << 0;
    QTest::newRow("negative half-width: empty array") << -4 << 50 << 0.0 << 1.0 << 0 << 0 << 0 << 0;
    QTest::newRow("whole grid") << 256 << 512 << 0.0 << 1.0 << 0 << 512 << 0 << 512;
    // The start is held at 256 - 256 = 0, giving 512 rows; the second index is not affected by
    // this.
    QTest::newRow("half-width 300 clamped to the grid") << 300 << 50 << 0.0 << 1.0 << 0 << 512 << 231 << 50;
    // Here 600 / 2 = 300 is cut to 256, so the items are clamped while the rows keep their 100.
    QTest::newRow("height 600 clamped to the grid") << 50 << 600 << 0.0 << 1.0 << 206 << 100 << 0 << 512;
}

void tst_Dual2D3DView::window()
{
    QFETCH(int, halfWidth);
    QFETCH(int, height);
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QFETCH(int, firstFrom);
    QFETCH(int, rows);
    QFETCH(int, secondFrom);
    QFETCH(int, items);
    GridHolder grid(indexedGrid());
    ProbedView view;

    // With clipping off, the two zero bounds at the end have no effect.
    view.set3DData(grid.get(), halfWidth, height, yMin, yMax, false, 0, 0);

    QCOMPARE(view.proxy()->rowCount(), rows);
    // The axis range is checked before the early return because an empty surface must set it too.
    QCOMPARE(view.graph()->axisY()->min(), float(yMin));
    QCOMPARE(view.graph()->axisY()->max(), float(yMax));
    if (rows == 0)
        return;
    QCOMPARE(view.proxy()->columnCount(), items);
    const QSurfaceDataArray& array = *view.proxy()->array();
    // The first index runs along Z, the second along X; the value is the cell's.
    const QVector3D first = array.first()->first().position();
    // For the 50 x 50 box this is (231, 206231, 206). Swapped indices would give the height 231206
    // instead.
    QCOMPARE(first, QVector3D(secondFrom, firstFrom * 1000 + secondFrom, firstFrom));
    const int firstTo = firstFrom + rows - 1;
    const int secondTo = secondFrom + items - 1;
    const QVector3D last = array.last()->last().position();
    QCOMPARE(last, QVector3D(secondTo, firstTo * 1000 + secondTo, firstTo));
}

void tst_Dual2D3DView::nullGridGivesEmptySurface()
{
    ProbedView view;

    view.set3DData(nullptr, 50, 50, 0.0, 1.0, false, 0, 0);

    QCOMPARE(view.proxy()->rowCount(), 0);
    // A null grid clears the surface but still sets the value axis.
    QCOMPARE(view.graph()->axisY()->max(), 1.0f);
}

void tst_Dual2D3DView::gridMustHoldTheBox_data()
{
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("gridHeight");
    QTest::addColumn<int>("rows"); // of the 50 x 50 box: first 206 .. 305, second 231 .. 280
    QTest::addColumn<int>("items");
    // The highest indices read are 305 and 280, so the smallest sufficient size is one more in
    // each direction.
    QTest::newRow("306 x 281 holds the box exactly") << 306 << 281 << 100 << 50;
    // The last valid first index is 304 while the box needs 305. The surface is then emptied
    // entirely; the part that would fit is not shown.
    QTest::newRow("305 wide misses the box's last column") << 305 << 281 << 0 << 0;
    QTest::newRow("280 high misses the box's last row") << 306 << 280 << 0 << 0;
    QTest::newRow("grid of 0 x 0") << 0 << 0 << 0 << 0;
    QTest::newRow("negative size") << -1 << -1 << 0 << 0;
}

// Run under AddressSanitizer, a read outside the grid stops the test.
void tst_Dual2D3DView::gridMustHoldTheBox()
{
    QFETCH(int, gridWidth);
    QFETCH(int, gridHeight);
    QFETCH(int, rows);
    QFETCH(int, items);
    // The table really has the tested size, so an index beyond it leaves the allocation and does
    // not land in spare cells.
    GridHolder grid(indexedGrid(gridWidth, gridHeight));
    ProbedView view;

    // The last two arguments tell the view how large the grid is; a bare double** carries no size.
    view.set3DData(grid.get(), 50, 50, 0.0, 2.0, false, 0, 0, gridWidth, gridHeight);

    QCOMPARE(view.proxy()->rowCount(), rows);
    QCOMPARE(view.graph()->axisY()->max(), 2.0f);
    if (rows == 0)
        return;
    QCOMPARE(view.proxy()->columnCount(), items);
    QCOMPARE(view.proxy()->array()->last()->last().position(), QVector3D(280, 305280, 305));
}

// The product and solution grids are sized by their reset; one reset to nothing
// still hands out a table, of width 0.
void tst_Dual2D3DView::emptySolutionGridGivesEmptySurface()
{
    SolutionGrid solution;
    solution.reset(0, 0);
    // The table pointer is not null, so a null check alone would not stop the view from reading
    // it; only the size 0 x 0 passed below does.
    QVERIFY(solution.values());
    ProbedView view;

    view.set3DData(solution.values(), 50, 50, 0.0, 1.0, false, 0, 0, 0, 0);

    QCOMPARE(view.proxy()->rowCount(), 0);
    QCOMPARE(view.graph()->axisY()->max(), 1.0f);
}

void tst_Dual2D3DView::clipping_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("clip");
    QTest::addColumn<double>("clipHigh");
    QTest::addColumn<float>("shown");
    // The lower bound is 0.25 throughout; the value axis is 0 to 1.
    QTest::newRow("lower bound stays") << 0.25 << true << 0.75 << 0.25f;
    // 0.25 and 0.75 are exact in binary, so these rows show that both bounds belong to the
    // interval.
    QTest::newRow("upper bound stays") << 0.75 << true << 0.75 << 0.75f;
    // A value outside becomes 0 and is not moved to the nearest bound, which would have given
    // 0.75.
    QTest::newRow("0.76 above the interval becomes 0") << 0.76 << true << 0.75 << 0.0f;
    QTest::newRow("0.1 below the interval becomes 0") << 0.1 << true << 0.75 << 0.0f;
    // The value is narrowed to float first: 0.8f is about 0.800000012, just above the double bound
    // 0.8, so it counts as outside and becomes 0.
    QTest::newRow("0.8 against bound 0.8: single 0.8 lies above") << 0.8 << true << 0.8 << 0.0f;
    QTest::newRow("without clipping 0.76 stays") << 0.76 << false << 0.75 << 0.76f;
    // The axis range limits what the axis spans, not the data: 300 is stored unchanged on an axis
    // from 0 to 1.
    QTest::newRow("without clipping a value beyond the axis stays") << 300.0 << false << 0.75 << 300.0f;
}

void tst_Dual2D3DView::clipping()
{
    QFETCH(double, value);
    QFETCH(bool, clip);
    QFETCH(double, clipHigh);
    QFETCH(float, shown);
    GridHolder grid(allocateAOIGrid(value));
    ProbedView view;

    // Half-width 2 and height 4 give 4 rows of 4 items, enough since each cell holds the same
    // value.
    view.set3DData(grid.get(), 2, 4, 0.0, 1.0, clip, 0.25, clipHigh);

    // Without this check an empty surface would pass, as the loops below would compare nothing.
    QCOMPARE(view.proxy()->rowCount(), 4);
    for (const QSurfaceDataRow* row : *view.proxy()->array())
        for (const QSurfaceDataItem& item : *row)
            QCOMPARE(item.y(), shown);
}

// One call of set3DData: a grid of one value (none: a null grid) and the box.
struct SurfaceCall
{
    double value;
    // Twice this is the number of rows, and height is the number of items in a row.
    int halfWidth;
    int height;
    // The test clips to 0.75 .. 1.0, so a clipped 0.5 is shown as 0.
    bool clip;
};
// Needed so that a QList of these calls can be a column of test data.
Q_DECLARE_METATYPE(SurfaceCall)

void tst_Dual2D3DView::eachSurfaceShowsItsOwnGrid_data()
{
    QTest::addColumn<QList<SurfaceCall>>("calls");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("items");
    QTest::addColumn<float>("shown");

    // Box and item positions stay the same, so values kept from the first call, 0.25, would be the
    // only sign of a surface that was not refilled.
    QTest::newRow("same box twice: the second grid") << QList<SurfaceCall>{{0.25, 2, 4, false}, {0.75, 2, 4, false}}
                                                     << 4 << 4 << 0.75f;
    QTest::newRow("same box, clipped the second time")
        << QList<SurfaceCall>{{0.5, 50, 50, false}, {0.5, 50, 50, true}} << 100 << 50 << 0.0f;
    QTest::newRow("clipped, then not") << QList<SurfaceCall>{{0.5, 50, 50, true}, {0.5, 50, 50, false}} << 100
                                       << 50 << 0.5f;
    QTest::newRow("a smaller box after a larger one")
        << QList<SurfaceCall>{{0.25, 256, 512, false}, {0.5, 2, 4, false}} << 4 << 4 << 0.5f;
    QTest::newRow("a larger box after a smaller one")
        << QList<SurfaceCall>{{0.25, 2, 4, false}, {0.5, 256, 512, false}} << 512 << 512 << 0.5f;
    // The row count stays 4 while each row grows from 4 to 8 items, so comparing row counts alone
    // would miss the change of shape.
    QTest::newRow("the same width, another height")
        << QList<SurfaceCall>{{0.25, 2, 4, false}, {0.5, 2, 8, false}} << 4 << 8 << 0.5f;
    // A view starts with a placeholder of this very shape, whose heights and coordinates must all
    // be replaced.
    QTest::newRow("the placeholder's shape, 100 x 100") << QList<SurfaceCall>{{0.5, 50, 100, false}} << 100 << 100
                                                        << 0.5f;
    // The middle call has height 1 and empties the surface; the next grid has to build the rows
    // anew.
    QTest::newRow("a grid again after an empty surface")
        << QList<SurfaceCall>{{0.25, 2, 4, false}, {0.25, 2, 1, false}, {0.75, 2, 4, false}} << 4 << 4 << 0.75f;
}

void tst_Dual2D3DView::eachSurfaceShowsItsOwnGrid()
{
    QFETCH(QList<SurfaceCall>, calls);
    QFETCH(int, rows);
    QFETCH(int, items);
    QFETCH(float, shown);
    ProbedView view;

    for (const SurfaceCall& call : calls) {
        // Each grid is freed at the end of its pass, so what is compared after the loop must have
        // been copied out by set3DData.
        GridHolder grid(allocateAOIGrid(call.value));
        view.set3DData(grid.get(), call.halfWidth, call.height, 0.0, 1.0, call.clip, 0.75, 1.0);
    }

    QCOMPARE(view.proxy()->rowCount(), rows);
    QCOMPARE(view.proxy()->columnCount(), items);
    // Mismatches are counted and compared once, because the largest box has 512 × 512 = 262144
    // items. Exact comparison works since 0, 0.25, 0.5 and 0.75 are exact floats.
    int wrong = 0;
    for (const QSurfaceDataRow* row : *view.proxy()->array()) {
        QCOMPARE(row->size(), items);
        for (const QSurfaceDataItem& item : *row)
            wrong += item.y() != shown;
    }
    QCOMPARE(wrong, 0);
    // The positions are those of the last box: the first row is the box's left column.
    const int firstFrom = 256 - std::min(calls.last().halfWidth, 256);
    // The same arithmetic as for the box above: height 4 starts at 254, height 512 at 0.
    const int secondFrom = 256 - std::min(calls.last().height / 2, 256);
    QCOMPARE(view.proxy()->array()->first()->first().position(), QVector3D(secondFrom, shown, firstFrom));
}

void tst_Dual2D3DView::initLeavesSevenEntriesAndTopView()
{
    GraphWindow form;
    ProbedView view;

    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);

    // The order matters as much as the texts: the position of an entry is the index that selects
    // the camera view.
    const QStringList expected = {"Camera Front", "Camera Left", "Camera Right", "Camera Behind",
                                  "Camera Isometric Behind", "Camera Isometric Front", "Camera Directly Above"};
    QStringList entries;
    for (int i = 0; i < form.cameraCombo->count(); ++i)
        entries << form.cameraCombo->itemText(i);
    QCOMPARE(entries, expected);
    // Entry 6 is the top view, so the combo agrees with the camera checked below.
    QCOMPARE(form.cameraCombo->currentIndex(), 6);
    QCOMPARE(view.camera()->xRotation(), -90.0f);
    QVERIFY(view.graph()->isOrthoProjection());
    QCOMPARE(form.layout->count(), 1);
    QWidget* container = form.layout->itemAt(0)->widget();
    QVERIFY(container);
    QCOMPARE(container->parentWidget(), &form.window);
    QVERIFY(view.graph()->isVisible());
}

void tst_Dual2D3DView::secondInitChangesNothing()
{
    FakeDialogProvider dialogs;
    GraphWindow form;
    ProbedView view;
    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);
    QWidget* container = form.layout->itemAt(0)->widget();
    // The signal is emitted by hand because setCurrentIndex would not emit activated, which
    // QComboBox reserves for a choice by the user.
    emit form.cameraCombo->activated(0);

    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);

    QCOMPARE(form.layout->count(), 1);
    QCOMPARE(form.layout->itemAt(0)->widget(), container);
    QCOMPARE(form.cameraCombo->count(), 7);
    // The camera chosen before stays; a second init would have gone back to the top view.
    QCOMPARE(view.camera()->cameraPreset(), Q3DCamera::CameraPresetRight);
    QVERIFY(!view.graph()->isOrthoProjection());
    // One connection: one click, one dialog.
    form.saveButton->click();
    // A second connection would have recorded two requests. The fake answers with an empty name,
    // so nothing is written.
    QCOMPARE(dialogs.requests().size(), 1);
}

void tst_Dual2D3DView::initWithoutParentIsRefused()
{
    // Keeps a button connected by mistake from opening a real modal dialog, which would block the
    // test.
    FakeDialogProvider dialogs;
    GraphWindow form;
    auto* view = new ProbedView;
    QPointer<Q3DSurface> graph = view->graph();

    // Without a parent the call must do nothing at all: no layout item, no combo entries, no
    // button connection, no visible graph.
    view->init3DView(nullptr, form.layout, form.cameraCombo, form.saveButton);

    QCOMPARE(form.layout->count(), 0);
    QCOMPARE(form.cameraCombo->count(), 0);
    form.saveButton->click();
    QVERIFY(dialogs.requests().isEmpty());
    QVERIFY(!view->graph()->isVisible());

    // Refused, not used up: the window can still take the graph.
    view->init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);
    QCOMPARE(form.layout->count(), 1);
    QCOMPARE(form.cameraCombo->count(), 7);

    delete view;
    // Having joined the window, the graph must survive the view; this shows that the second call
    // did hand it over.
    QVERIFY(!graph.isNull());
}

void tst_Dual2D3DView::cameraPresets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Q3DCamera::CameraPreset>("preset");
    // The combo texts and the preset names disagree on purpose of the mapping tested here: "Front"
    // selects Right, "Left" selects Front, and so on. Entry 6 has a test of its own because it
    // also turns the camera.
    QTest::newRow("Camera Front: preset Right") << 0 << Q3DCamera::CameraPresetRight;
    QTest::newRow("Camera Left: preset Front") << 1 << Q3DCamera::CameraPresetFront;
    QTest::newRow("Camera Right: preset Behind") << 2 << Q3DCamera::CameraPresetBehind;
    QTest::newRow("Camera Behind: preset Left") << 3 << Q3DCamera::CameraPresetLeft;
    QTest::newRow("Camera Isometric Behind: preset IsometricLeft") << 4 << Q3DCamera::CameraPresetIsometricLeft;
    QTest::newRow("Camera Isometric Front: preset IsometricRight") << 5 << Q3DCamera::CameraPresetIsometricRight;
}

// Chosen through the combo, as the user does; the preset comes with perspective.
void tst_Dual2D3DView::cameraPresets()
{
    QFETCH(int, index);
    QFETCH(Q3DCamera::CameraPreset, preset);
    GraphWindow form;
    ProbedView view;
    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);

    emit form.cameraCombo->activated(index);

    QCOMPARE(view.camera()->cameraPreset(), preset);
    // init3DView left the top view, which has no perspective, so this proves that the choice
    // switched it back on.
    QVERIFY(!view.graph()->isOrthoProjection());
}

void tst_Dual2D3DView::directlyAboveLooksDownWithoutPerspective()
{
    ProbedView view;
    // Starts from another view, so that selecting the top view is a real change and the spy has a
    // signal to record.
    view.setCameraView(0);
    QSignalSpy presets(view.camera(), &Q3DCamera::cameraPresetChanged);

    view.setCameraView(6);

    // The preset looks straight down (vertical angle 90); the X rotation of −90
    // then turns the picture upright.
    QVERIFY(!presets.isEmpty());
    // The first recorded signal is read instead of the current preset, because the rotation
    // applied after it may change what the camera reports.
    QCOMPARE(presets.first().at(0).value<Q3DCamera::CameraPreset>(), Q3DCamera::CameraPresetDirectlyAbove);
    QCOMPARE(view.camera()->yRotation(), 90.0f);
    QCOMPARE(view.camera()->xRotation(), -90.0f);
    QVERIFY(view.graph()->isOrthoProjection());
}

void tst_Dual2D3DView::directlyAboveAgainRestoresStart()
{
    GraphWindow form;
    ProbedView view;
    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);
    // The state right after init3DView is the reference that coming back to entry 6 must
    // reproduce.
    const float xRotation = view.camera()->xRotation();
    const float yRotation = view.camera()->yRotation();
    const float zoom = view.camera()->zoomLevel();

    // Leaves the top view first; without a real change the second choice would prove nothing.
    emit form.cameraCombo->activated(3);
    QVERIFY(!view.graph()->isOrthoProjection());
    emit form.cameraCombo->activated(6);

    QCOMPARE(view.camera()->xRotation(), xRotation);
    QCOMPARE(view.camera()->yRotation(), yRotation);
    QCOMPARE(view.camera()->zoomLevel(), zoom);
    QVERIFY(view.graph()->isOrthoProjection());
}

void tst_Dual2D3DView::unknownIndexChangesNothing_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("index");
    // 7 is one past the last entry, and -1 is the index QComboBox uses for no selection.
    QTest::newRow("7 after Camera Front") << 0 << 7;
    QTest::newRow("-1 after Camera Front") << 0 << -1;
    // The top view is the one start without perspective, so an ignored index must also leave the
    // projection alone.
    QTest::newRow("7 after Camera Directly Above") << 6 << 7;
    QTest::newRow("-1 after Camera Isometric Front") << 5 << -1;
}

void tst_Dual2D3DView::unknownIndexChangesNothing()
{
    QFETCH(int, before);
    QFETCH(int, index);
    ProbedView view;
    // Preset, both rotations and projection are recorded after this call and compared one by one,
    // since an unknown index could disturb one of them and leave the rest.
    view.setCameraView(before);
    const Q3DCamera::CameraPreset preset = view.camera()->cameraPreset();
    const float xRotation = view.camera()->xRotation();
    const float yRotation = view.camera()->yRotation();
    const bool ortho = view.graph()->isOrthoProjection();

    view.setCameraView(index);

    QCOMPARE(view.camera()->cameraPreset(), preset);
    QCOMPARE(view.camera()->xRotation(), xRotation);
    QCOMPARE(view.camera()->yRotation(), yRotation);
    QCOMPARE(view.graph()->isOrthoProjection(), ortho);
}

void tst_Dual2D3DView::shownGraphRendersAPicture()
{
    GraphWindow form;
    ProbedView view;
    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);
    form.window.resize(400, 300);
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QVERIFY(QTest::qWaitForWindowExposed(view.graph()));

    // An empty size asks for the size of the graph's window, which the comparison below relies on.
    const QImage image = view.graph()->renderToImage(0, QSize());

    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), view.graph()->size());
    // Every fourth pixel in both directions is enough to tell a drawn surface from a blank
    // picture, which has one colour only.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 1, "the rendered graph is a single colour");
}

void tst_Dual2D3DView::cancelledGraphSaveWritesNothing()
{
    // Makes an empty directory current, so that a file written despite the cancelled dialog is
    // found by the isEmpty check at the end.
    WorkingDirectory dir;
    QVERIFY(dir.isValid());
    FakeDialogProvider dialogs; // answers "" as a cancelled dialog does
    GraphWindow form;
    ProbedView view;
    QVERIFY(showGraph(form, view));

    view.save3DImage();

    // Exactly one request: cancelling must not be followed by an error message.
    QCOMPARE(dialogs.requests().size(), 1);
    const FakeDialogProvider::Request& request = dialogs.requests().first();
    QCOMPARE(request.kind, QStringLiteral("save"));
    QVERIFY(!request.parent);
    QCOMPARE(request.caption, QStringLiteral("Save graph"));
    QCOMPARE(request.dir, QStringLiteral("."));
    QCOMPARE(request.filter, QStringLiteral("PNG files (*.png)"));
    QVERIFY(dir.isEmpty());
}

void tst_Dual2D3DView::graphSaveWritesRenderedGraph()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("graph.png");
    FakeDialogProvider dialogs(name);
    GraphWindow form;
    ProbedView view;
    // The graph has to be on screen before it is saved, because the file is filled from a
    // rendering.
    QVERIFY(showGraph(form, view));

    view.save3DImage();

    const QImage saved(name);
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), view.graph()->size());
}

void tst_Dual2D3DView::failedGraphSaveIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The directory "missing" is never created, so opening the file fails whatever rights the test
    // runs with.
    const QString name = dir.filePath("missing/graph.png");
    FakeDialogProvider dialogs(name);
    GraphWindow form;
    ProbedView view;
    QVERIFY(showGraph(form, view));

    view.save3DImage();

    QVERIFY(!QFile::exists(name));
    // Request 0 is the file question, request 1 the message about the failure.
    QCOMPARE(dialogs.requests().size(), 2);
    const FakeDialogProvider::Request& message = dialogs.requests().at(1);
    QCOMPARE(message.kind, QStringLiteral("information"));
    QVERIFY(!message.parent);
    QCOMPARE(message.caption, QStringLiteral("Save graph"));
    // For a message the fake keeps the text in the field dir, which holds the start directory for
    // a save request.
    QCOMPARE(message.dir, QStringLiteral("Cannot save %1: No such file or directory").arg(name));
}

// The size cap stops the write after 16 bytes, as a full disk would.
void tst_Dual2D3DView::fullDiskKeepsTheOldGraph()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("graph.png");
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(name));
    // The bytes are kept for comparison, as a file cut short or rewritten could still have the
    // right name.
    const QByteArray old = readBytes(name);
    FakeDialogProvider dialogs(name);
    GraphWindow form;
    ProbedView view;
    QVERIFY(showGraph(form, view));

    {
        // The cap needs a name to last until the closing brace, and the block ends it before the
        // files are read and compared.
        const FileSizeCap cap(16);
        view.save3DImage();
    }

    QCOMPARE(readBytes(name), old);
    // Hidden files are listed too, so a temporary file left beside the picture would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("graph.png")});
    QCOMPARE(dialogs.requests().size(), 2);
    const FakeDialogProvider::Request& message = dialogs.requests().at(1);
    QCOMPARE(message.kind, QStringLiteral("information"));
    QCOMPARE(message.caption, QStringLiteral("Save graph"));
    QCOMPARE(message.dir, QStringLiteral("Cannot save %1: File too large").arg(name));
}

void tst_Dual2D3DView::graphNameWithoutSuffixGetsPng()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeDialogProvider dialogs(dir.filePath("eval"));
    GraphWindow form;
    ProbedView view;
    QVERIFY(showGraph(form, view));

    view.save3DImage();

    QCOMPARE(dialogs.requests().size(), 1);
    // The only entry is "eval.png", so the bare name was not written in addition.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("eval.png")});
    // The eight signature bytes show that the content is PNG, which the suffix alone would not
    // prove.
    QVERIFY(readBytes(dir.filePath("eval.png")).startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(QImage(dir.filePath("eval.png"), "PNG").size(), view.graph()->size());
}

void tst_Dual2D3DView::saveButtonAsksForGraphName()
{
    FakeDialogProvider dialogs;
    GraphWindow form;
    ProbedView view;
    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);

    // The form is not shown here: only the question for a name is checked, and the empty answer
    // ends the save there.
    form.saveButton->click();

    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().caption, QStringLiteral("Save graph"));
}

void tst_Dual2D3DView::pictureSave()
{
    WorkingDirectory dir;
    QVERIFY(dir.isValid());
    FakeDialogProvider dialogs;
    ProbedView view;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(qRgb(77, 77, 77));
    view.setImage(picture);
    view.setMidLineVisible(true);

    // The fake still answers with an empty name, so this first save counts as cancelled and must
    // leave the directory empty.
    view.save2DImage();
    QVERIFY(dir.isEmpty());

    // A plain name, as the dialog's start directory "." gives it, lands in the working directory.
    dialogs.setAnswer(QStringLiteral("picture.png"));
    view.save2DImage();

    QCOMPARE(dialogs.requests().size(), 2);
    QCOMPARE(dialogs.requests().first().caption, QStringLiteral("Save image"));
    QCOMPARE(dialogs.requests().first().dir, QStringLiteral("."));
    const QImage saved(dir.filePath("picture.png"));
    QCOMPARE(saved.size(), QSize(30, 20));
    // The mid line at x = 15 is not part of the saved picture.
    QCOMPARE(QColor(saved.pixel(15, 10)), QColor(77, 77, 77));
}

void tst_Dual2D3DView::failedPictureSaveIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("missing/picture.png");
    FakeDialogProvider dialogs(name);
    ProbedView view;
    view.setImage(filledImage(30, 20, QColor(77, 77, 77)));

    view.save2DImage();

    // The picture follows the same rule as the graph: one question, then one message, here under
    // the caption "Save image".
    QCOMPARE(dialogs.requests().size(), 2);
    QCOMPARE(dialogs.requests().at(1).kind, QStringLiteral("information"));
    QCOMPARE(dialogs.requests().at(1).caption, QStringLiteral("Save image"));
    QCOMPARE(dialogs.requests().at(1).dir, QStringLiteral("Cannot save %1: No such file or directory").arg(name));
}

void tst_Dual2D3DView::fullDiskKeepsTheOldPicture()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("picture.png");
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(name));
    const QByteArray old = readBytes(name);
    FakeDialogProvider dialogs(name);
    ProbedView view;
    view.setImage(filledImage(30, 20, QColor(77, 77, 77)));

    {
        // Stops the write after 16 bytes, too few for a complete PNG, so replacing the old file
        // before the new one is whole would destroy it.
        const FileSizeCap cap(16);
        view.save2DImage();
    }

    QCOMPARE(readBytes(name), old);
    QCOMPARE(dialogs.requests().size(), 2);
    QCOMPARE(dialogs.requests().at(1).caption, QStringLiteral("Save image"));
    QCOMPARE(dialogs.requests().at(1).dir, QStringLiteral("Cannot save %1: File too large").arg(name));
}

void tst_Dual2D3DView::graphWithoutContainerDiesWithView()
{
    auto* view = new ProbedView;
    QPointer<Q3DSurface> graph = view->graph();

    delete view;

    // Until init3DView has put the graph into a window, the view is its owner and must delete it.
    QVERIFY(graph.isNull());
}

void tst_Dual2D3DView::graphInContainerBelongsToContainer()
{
    // Held by pointer so that the window can be destroyed in the middle of the test, after the
    // view.
    auto form = std::make_unique<GraphWindow>();
    auto* view = new ProbedView;
    view->init3DView(&form->window, form->layout, form->cameraCombo, form->saveButton);
    QPointer<Q3DSurface> graph = view->graph();

    delete view;
    // From init3DView on, the container owns the graph; a view that deleted it as well would free
    // it behind the container's back.
    QVERIFY(!graph.isNull());

    // Deleting the window deletes the container as its child, and the graph with it, so nothing is
    // left over once both are gone.
    form.reset();
    QVERIFY(graph.isNull());
}

QTEST_MAIN(tst_Dual2D3DView)
#include "tst_Dual2D3DView.moc"
