object ProbeForm: TProbeForm
  ClientHeight = 32768
end
