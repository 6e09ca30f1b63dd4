#include "ui/colour_button.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "ui/colours.h"
#include "ui/paint.h"

namespace ui {
namespace {

TEST(ColourButton, ShowsItsExactFaceAndKeepsThePagesFontWhenRecoloured) {
  QWidget page;
  page.setFont(SongFont(9));
  auto* button = new ColourButton(QStringLiteral("DSP1"), &page);
  button->setGeometry(0, 0, 60, 25);
  page.show();
  for (const QColor& colour : {kNormalColour, kSelectedColour, kNormalColour}) {
    button->SetFaceColour(colour);
    EXPECT_EQ(button->grab().toImage().pixelColor(3, 3), colour) << "shaded by the style";
    EXPECT_EQ(button->font().family().toStdString(), page.font().family().toStdString())
        << "recolouring changed the font";
  }
}

}  // namespace
}  // namespace ui
