#ifndef LUMIVEX_AUTOREPLY_SCHEDULE_OBJECT_H
#define LUMIVEX_AUTOREPLY_SCHEDULE_OBJECT_H

#include <string>

// One calendar entry: name, place, description, time span and flags. A plain value; the start and
// end times are free texts that are neither parsed nor checked. Getters return copies.
class ScheduleObject {
 public:
  ScheduleObject();

  std::string getName() const { return name_; }
  void setName(std::string v) { name_ = std::move(v); }
  std::string getFreeTextAddress() const { return freeTextAddress_; }
  void setFreeTextAddress(std::string v) { freeTextAddress_ = std::move(v); }
  std::string getDescription() const { return description_; }
  void setDescription(std::string v) { description_ = std::move(v); }
  double getLatitude() const { return latitude_; }
  void setLatitude(double v) { latitude_ = v; }
  double getLongitude() const { return longitude_; }
  void setLongitude(double v) { longitude_ = v; }
  bool isIsFavorite() const { return isFavorite_; }
  void setIsFavorite(bool v) { isFavorite_ = v; }
  std::string getStartTime() const { return startTime_; }
  void setStartTime(std::string v) { startTime_ = std::move(v); }
  std::string getEndTime() const { return endTime_; }
  void setEndTime(std::string v) { endTime_ = std::move(v); }
  bool isIsAllday() const { return isAllday_; }
  void setIsAllday(bool v) { isAllday_ = v; }

 private:
  std::string name_;
  std::string freeTextAddress_;
  std::string description_;
  double latitude_;
  double longitude_;
  bool isFavorite_;
  std::string startTime_;
  std::string endTime_;
  bool isAllday_;
};

#endif  // LUMIVEX_AUTOREPLY_SCHEDULE_OBJECT_H
