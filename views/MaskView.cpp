/*
 * Saves the bare picture, without mid line or outline, through the shared dialog.
 */
#include "MaskView.h"

#include "MidLinePixmapItem.h"

MaskView::MaskView()
    : SingleImageView(Qt::KeepAspectRatio, Qt::SmoothTransformation)
{
}

MaskView::~MaskView() = default;

void MaskView::save2DImage()
{
    saveImageWithDialog(m_pixmapItem->toImage());
}
