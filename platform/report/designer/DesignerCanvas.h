#pragma once

#include "platform/report/designer/BackPicture.h"
#include "platform/report/designer/DesignerDocument.h"

#include <QWidget>

// The page of the edited template at true scale (zoom 1 shows a millimetre as a millimetre of the
// screen) and as it prints: the bands stacked where printing places them on the first page, with
// rulers in millimetres from the paper's edges, the band names beside the paper (never inside its
// measure), the snap grid, the scanned form behind the page when the template has one, and the
// objects. Objects are selected with the mouse (click, Ctrl/Shift-click, rubber band), moved and
// resized with the mouse and the arrow keys; an object dragged into another band (or off every
// band, onto the page) goes there and keeps its place on the paper. A band's height is dragged at
// its lower edge. Fields of the data tree dropped on a band become memos bound to them.
namespace report {

class DesignerCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRuler = 22;   // ruler strip, device pixels
    static constexpr int kDesk = 14;    // grey desk between rulers and paper
    static constexpr int kCaptions = 120; // band names, left of the paper
    // The drag payload of a data field: "data set\nfield".
    static inline const QString kFieldMime = QStringLiteral("application/x-report-field");

    explicit DesignerCanvas(DesignerDocument *doc, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Zoom at which the paper fills width (or the whole of size).
    double fitZoom(const QSize &viewport, bool wholePage) const;

    // Snap step in millimetres; 0 turns the grid off.
    double gridMm() const { return m_gridMm; }
    void setGridMm(double mm);

    const QList<ObjectRef> &selection() const { return m_selection; }
    void setSelection(const QList<ObjectRef> &refs);
    // The band that takes new objects and whose properties show when no object is selected; -1: none.
    int currentBand() const { return m_band; }
    void setCurrentBand(int band);

    // Widget position of a point of the paper in millimetres, and back.
    QPointF toWidget(const QPointF &mm) const;
    QPointF toMm(const QPointF &widget) const;
    double dotsPerMm() const;

    // Adds an object of kind to the current band (with none chosen, to the page itself) and selects it.
    void insertObject(ObjectKind kind);
    // Adds a memo bound to a data field at pos (millimetres on the paper); false when pos is off the page.
    bool dropField(const QString &dataSet, const QString &field, const QPointF &posMm);
    // Moves (or, with resize, sizes) the selection by a step in millimetres: one undo step.
    void nudge(double dxMm, double dyMm, bool resize);
    void deleteSelection();
    // The selection by object names, and back: names survive an undo that reorders the lists.
    QStringList selectedNames() const;
    void selectNames(const QStringList &names);

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Gesture { None, Move, Resize, Rubber, BandHeight };

    void documentChanged();
    void updateSize();
    ObjectRef objectAt(const QPointF &mm) const;
    int handleAt(const QPointF &widget) const;
    // The band whose lower edge is under widget; -1 for none.
    int bandEdgeAt(const QPointF &widget) const;
    QPointF origin() const;
    void finishMove();
    QRectF widgetRect(const QRectF &mm) const;
    double snap(double mm) const;
    // The box of an object while a gesture is under way.
    QRectF shownRectMm(const ObjectRef &ref) const;
    QRectF resizedRectMm(const QRectF &original) const;
    void paintRulers(QPainter &p);
    // Desk, paper, scan, grid, bands and objects (without the selected ones when asked).
    void paintPage(QPainter &p, bool withoutSelection);
    void paintBand(QPainter &p, int band, bool withoutSelection);
    void paintObject(QPainter &p, const ReportObject &o, const QRectF &rectMm);

    DesignerDocument *m_doc;
    double m_zoom = 1.0;
    double m_gridMm = 1.0;
    QList<ObjectRef> m_selection;
    int m_band = -1;

    Gesture m_gesture = Gesture::None;
    QPointF m_pressMm;
    QPointF m_deltaMm;   // of a move, or of the dragged handle
    int m_handle = -1;   // 0..7 clockwise from the top-left corner
    QRectF m_rubberMm;
    int m_edgeBand = -1;  // whose height is dragged
    BackPictureCache m_back;
    QPixmap m_still;      // the page without the dragged objects, during a drag
};

} // namespace report
