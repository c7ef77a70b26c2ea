#pragma once
// Where the engine reads real time from. The window uses the monotonic clock;
// tests and headless runs use a virtual clock that only moves when stepped, so
// a whole match with every wait in it runs in milliseconds and repeats exactly.

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary origin; never goes backwards.
  virtual double Now() const = 0;
  // Moves a virtual clock forward; the real clock ignores it.
  virtual void Advance(double seconds) = 0;
  virtual bool IsVirtual() const = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  double Now() const override;
  void Advance(double) override {}
  bool IsVirtual() const override { return false; }

 private:
  double origin_;
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double start = 0) : now_(start) {}
  double Now() const override { return now_; }
  void Advance(double seconds) override {
    if (seconds > 0) now_ += seconds;
  }
  bool IsVirtual() const override { return true; }

 private:
  double now_;
};

}  // namespace engine
