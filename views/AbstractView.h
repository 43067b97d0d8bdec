#pragma once

#include <QImage>
#include <QObject>
#include <QPen>
#include <QPointF>

class QGraphicsScene;
class QGraphicsView;
class MidLinePixmapItem;
class QGraphicsEllipseItem;
class QPushButton;

// Base of the image views: owns the scene that a form graphics view shows.
class AbstractView : public QObject
{
    Q_OBJECT

public:
    AbstractView();
    ~AbstractView() override;

    void setView(QGraphicsView* view, QPushButton* saveButton);
    void setZoom(double percent);

public slots:
    virtual void save2DImage();

protected:
    // Outline pen of every area-of-interest ellipse.
    static QPen aoiPen();
    // Asks for a PNG name ("Save image") and writes the picture; a cancelled
    // dialog writes nothing and a failed write is reported in a message box.
    static void saveImageWithDialog(const QImage& image);
    // Writes image to name (".png" added to a name without a suffix, the format
    // following the suffix); a failure is shown under caption with its reason.
    static void writeImage(const QString& name, const QImage& image, const QString& caption);

    // The picture and its area-of-interest outline, as both single-image views
    // set them up: picture at z 0 from the scene origin, outline at z 2 over it.
    MidLinePixmapItem* addPictureItem();
    QGraphicsEllipseItem* addAOIEllipse(double halfWidth, double height);

    QGraphicsView* m_view = nullptr;
    QGraphicsScene* m_scene = nullptr;

private:
    // The scene point that the last zoom put in the middle of the viewport. The
    // integer scroll positions place it up to a pixel off, so reading it back
    // from them at every step would let a slider drag wander off.
    QPointF m_zoomCentre;
    bool m_hasZoomCentre = false;
};
