object ProbeForm: TProbeForm
  OnCreate = FormDestroy
end
