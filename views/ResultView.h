#pragma once

#include "Dual2D3DView.h"

class QImage;
class TransparentPixmapItem;

// A Dual2D3DView with the suspicious cells drawn half-transparent over the picture.
class ResultView : public Dual2D3DView
{
public:
    ResultView();
    ~ResultView() override;

    void setOverlayImage(const QImage& image);

    // Saves the picture with the overlay flattened into it.
    void save2DImage() override;

protected:
    TransparentPixmapItem* m_overlayItem = nullptr;
};
