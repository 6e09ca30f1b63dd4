#include "pages/edit_labels.h"

#include "params/names.h"
#include "ui/texts.h"

namespace pages {

std::string EditLabel(int number, int sub, bool point) {
  const params::NamedParameter* named = params::FindParameterName(number, sub);
  if (!named) return {};
  params::Text label = named->labelText;
  // A band point goes by its frequency's label: "频段3 频率" becomes "频段3 频率与增益".
  if (point && params::FindParameter(number)->encoding == params::Encoding::kFrequency)
    label = params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1与增益"), {label});
  return ui::Translate(label).toStdString();
}

}  // namespace pages
