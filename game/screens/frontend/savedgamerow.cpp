/*
 * Formats a save's time and name as one line and appends it to a list box.
 */
#include "game/screens/frontend/savedgamerow.hpp"

#include "game/screens/frontend/campaigndescriptor.hpp"

#include "game/screens/core/listbox.hpp"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

string vlGuiSavedGameRowText(const VLGuiCampaignDescriptor& descriptor)
{
    const VLGuiTimePoint::Calendar& calendar = descriptor.timePoint().systemTime();
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so January 2004 becomes 104 and 0.
    fields.tm_year = int(calendar.year) - 1900;
    fields.tm_mon = int(calendar.month) - 1;
    fields.tm_mday = calendar.day;
    // The weekday is copied, not worked out from the date; put_time prints the field as it stands.
    fields.tm_wday = calendar.dayOfWeek;
    fields.tm_hour = calendar.hour;
    fields.tm_min = calendar.minute;
    fields.tm_sec = calendar.second;
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&fields, "%a, %b %d") << ' ' << std::put_time(&fields, "%H:%M:%S") << "   "
         << descriptor.name().view();
    return string(text.str());
}

void vlGuiAddSavedGameRow(VLGuiListBox& list, const VLGuiCampaignDescriptor& descriptor, std::string_view ending)
{
    // The list's size as position puts the row at the end.
    const std::size_t row = list.addItem(list.size(), vlGuiSavedGameRowText(descriptor).view());
    list.fitItemText(row, ending);
}
