object ProbeForm: TProbeForm
  object Timer: TTimer
    Interval = 50
    OnTimer = TimerTimer
  end
  object timer: TTimer
    Interval = 70
    OnTimer = TimerTimer
  end
end
