object ProbeForm: TProbeForm
  object Timer: TTimer
    Interval = -5
  end
end
