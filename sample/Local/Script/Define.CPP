// 系统标志: the flags every story script sees.
func main()
{
	set("SampleFlag", 1);
}
