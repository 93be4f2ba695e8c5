object ProbeForm: TProbeForm
  ClientWidth = 'wide'
end
