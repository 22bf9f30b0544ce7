#include "packer/calendar.h"

#include "common/clock.h"

CalendarRecord* periodStart = nullptr;
CalendarRecord* periodEnd = nullptr;
HistoryWindowStart historyWindowStart = {0, 0, 0};

void setDay(CalendarRecord* record, int day) {
    record->tm_mday = day;
}
void setMonth(CalendarRecord* record, int month) {
    record->tm_mon = month - 1;
}
void setYear(CalendarRecord* record, int year) {
    record->tm_year = year - 1900;
}
int getDay(CalendarRecord record) {
    return record.tm_mday;
}
int getMonth(CalendarRecord record) {
    return record.tm_mon + 1;
}
int getYear(CalendarRecord record) {
    return record.tm_year + 1900;
}

void computeDefaultPeriod() {
    releasePeriod();
    periodStart = new CalendarRecord{};
    periodEnd = new CalendarRecord{};
    *periodStart = localCalendar(currentTime());
    setDay(periodStart, getDay(*periodStart) - 90);
    std::mktime(periodStart);
    historyWindowStart.year = static_cast<uint16_t>(getYear(*periodStart));
    historyWindowStart.month = static_cast<uint16_t>(getMonth(*periodStart));
    historyWindowStart.day = static_cast<uint16_t>(getDay(*periodStart));
}

void releasePeriod() {
    delete periodStart;
    delete periodEnd;
    periodStart = nullptr;
    periodEnd = nullptr;
}
