#pragma once

#include <QObject>
#include <QPen>

class QGraphicsScene;
class QGraphicsView;
class QImage;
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
    // dialog writes nothing and a failed write is not reported.
    static void saveImageWithDialog(const QImage& image);

    QGraphicsView* m_view = nullptr;
    QGraphicsScene* m_scene = nullptr;
};
